#include "console/terminal/key_decoder.h"

#include <cstdint>
#include <string_view>

#include "console/terminal/cp866.h"

namespace {

constexpr char kEscByte = '\x1b';
// Longer than any key a terminal sends; past it a sequence is no key.
constexpr size_t kMaxSequence = 32;
// The X10 mouse report "CSI M" carries the button, column and row.
constexpr int kMouseReportBytes = 3;

// The terminal's modifier parameter m is 1 plus these bits.
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;

// The PC scan codes of an extended key, plain and with one modifier held.
struct ScanCodes {
  int plain, shift, ctrl, alt;
};

// The keys with scan codes, in the order of kScanCodes; the function keys
// follow kF1 as kF1 + 1 to kF1 + 11.
enum Key : int { kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kIns, kDel, kF1 };

constexpr ScanCodes kScanCodes[] = {
    {72, 72, 141, 152},   {80, 80, 145, 160},   {75, 75, 115, 155}, {77, 77, 116, 157},
    {71, 71, 119, 151},   {79, 79, 117, 159},   {73, 73, 132, 153}, {81, 81, 118, 161},
    {82, 82, 146, 162},   {83, 83, 147, 163},   {59, 84, 94, 104},  {60, 85, 95, 105},
    {61, 86, 96, 106},    {62, 87, 97, 107},    {63, 88, 98, 108},  {64, 89, 99, 109},
    {65, 90, 100, 110},   {66, 91, 101, 111},   {67, 92, 102, 112}, {68, 93, 103, 113},
    {133, 135, 137, 139}, {134, 136, 138, 140},
};

constexpr int kShiftTabScanCode = 15;

void EmitExtended(std::vector<int>& keys, int scan_code) {
  keys.push_back(kKeyExtended);
  keys.push_back(scan_code);
}

// The bits held in the terminal's modifier parameter `modifier`.
int HeldBits(int modifier) { return modifier > 1 ? modifier - 1 : 0; }

// A PC key has one scan code however many modifiers are held, so Ctrl wins
// over Alt and Alt over Shift.
void EmitKey(std::vector<int>& keys, int key, int held) {
  const ScanCodes& codes = kScanCodes[key];
  EmitExtended(keys, held & kCtrl    ? codes.ctrl
                     : held & kAlt   ? codes.alt
                     : held & kShift ? codes.shift
                                     : codes.plain);
}

// Alt with a letter, a digit, '-' or '=': the scan code of that key; -1
// for any other character.
int AltScanCode(int ch) {
  constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  constexpr int kRowStart[] = {16, 30, 44};
  if (ch >= 'A' && ch <= 'Z') ch = ch - 'A' + 'a';
  for (int row = 0; row < 3; ++row) {
    size_t at = kRows[row].find(static_cast<char>(ch));
    if (at != std::string_view::npos) return kRowStart[row] + static_cast<int>(at);
  }
  if (ch >= '1' && ch <= '9') return 120 + (ch - '1');
  if (ch == '0') return 129;
  if (ch == '-') return 130;
  if (ch == '=') return 131;
  return -1;
}

// Alt with the key that types `ch`: its extended code, or a key without
// character where the PC keyboard has no Alt code for it (Backspace, Enter,
// Space, punctuation, Cyrillic letters).
void EmitAlt(std::vector<int>& keys, int ch) {
  int scan_code = AltScanCode(ch);
  if (scan_code >= 0) {
    EmitExtended(keys, scan_code);
  } else {
    keys.push_back(kKeyWithoutChar);
  }
}

// The key a final byte names in "CSI 1;m X" or "SS3 X"; -1 if none.
int KeyOfFinal(char final_byte) {
  switch (final_byte) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return kF1 + (final_byte - 'P');
    default: return -1;
  }
}

// The key of "CSI n ~"; -1 if none. The gaps at 16 and 22 are the
// terminal's, not ours.
int KeyOfNumber(int n) {
  switch (n) {
    case 1:
    case 7: return kHome;
    case 4:
    case 8: return kEnd;
    case 2: return kIns;
    case 3: return kDel;
    case 5: return kPgUp;
    case 6: return kPgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return kF1 + (n - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return kF1 + 5 + (n - 17);
    case 23:
    case 24: return kF1 + 10 + (n - 23);
    default: return -1;
  }
}

// rxvt's "CSI n $", "CSI n ^" and "CSI n @": key n with Shift, Ctrl, or
// both; -1 for another final byte.
int RxvtHeld(char final_byte) {
  switch (final_byte) {
    case '$': return kShift;
    case '^': return kCtrl;
    case '@': return kCtrl | kShift;
    default: return -1;
  }
}

// The application keypad's "SS3 p" to "SS3 y" and the rest: what the keys'
// caps say. 0 when `final_byte` is no keypad key.
char KeypadChar(char final_byte) {
  constexpr std::string_view kFinals = "pqrstuvwxyjklmnoXM";
  constexpr std::string_view kChars = "0123456789*+,-./=\r";
  size_t at = kFinals.find(final_byte);
  return at == std::string_view::npos ? '\0' : kChars[at];
}

bool IsParameterByte(char c) { return c >= 0x30 && c <= 0x3F; }
bool IsFinalByte(uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

// Sequences that report something other than a key press: mouse reports,
// focus in and out, the frame of a bracketed paste, and replies to a query
// (a first parameter byte of '<' to '?').
bool IsReport(std::string_view params, char final_byte) {
  return final_byte == 'M' || final_byte == 'm' ||
         (params.empty() && (final_byte == 'I' || final_byte == 'O')) ||
         (final_byte == '~' && (params == "200" || params == "201")) ||
         (!params.empty() && params[0] >= '<' && params[0] <= '?');
}

void DecodeSs3(std::string_view params, char final_byte, int alt, std::vector<int>& keys) {
  if (!params.empty()) return;
  if (final_byte >= 'a' && final_byte <= 'd') {  // rxvt's Ctrl with the arrows
    EmitKey(keys, KeyOfFinal(static_cast<char>(final_byte - 'a' + 'A')), kCtrl | alt);
  } else if (int key = KeyOfFinal(final_byte); key >= 0) {
    EmitKey(keys, key, alt);
  } else if (char ch = KeypadChar(final_byte); ch != '\0') {
    if (alt) {
      EmitAlt(keys, ch);
    } else {
      keys.push_back(static_cast<uint8_t>(ch));
    }
  }
}

void DecodeCsi(std::string_view params, char final_byte, int alt, std::vector<int>& keys) {
  if (params == "[") {  // the Linux console's F1..F5
    if (final_byte >= 'A' && final_byte <= 'E') EmitKey(keys, kF1 + (final_byte - 'A'), alt);
    return;
  }
  if (params.empty() && final_byte == 'Z') {
    EmitExtended(keys, kShiftTabScanCode);
    return;
  }
  if (params.empty() && final_byte >= 'a' && final_byte <= 'd') {  // rxvt's Shift with the arrows
    EmitKey(keys, KeyOfFinal(static_cast<char>(final_byte - 'a' + 'A')), kShift | alt);
    return;
  }
  int numbers[2] = {0, 1};  // the key's number and the modifier
  int count = 0;
  for (char c : params) {
    if (c == ';' && count == 0) {
      count = 1;
      numbers[1] = 0;
    } else if (c >= '0' && c <= '9' && numbers[count] < 1000) {
      numbers[count] = numbers[count] * 10 + (c - '0');
    } else {
      return;
    }
  }
  int held = HeldBits(numbers[1]) | alt;
  int key = -1;
  if (final_byte == '~') {
    key = KeyOfNumber(numbers[0]);
  } else if (RxvtHeld(final_byte) >= 0) {
    if (count == 0) key = KeyOfNumber(numbers[0]);
    held = RxvtHeld(final_byte) | alt;
  } else if (params.empty() || numbers[0] == 1) {
    key = KeyOfFinal(final_byte);
  }
  if (key >= 0) EmitKey(keys, key, held);
}

// A whole sequence: Esc, '[' or 'O', parameters, final byte. A key press
// that gives no key character is reported as such; a report is no key.
void DecodeSequence(std::string_view sequence, bool alt, std::vector<int>& keys) {
  char final_byte = sequence.back();
  std::string_view params = sequence.substr(2, sequence.size() - 3);
  bool csi = sequence[1] == '[';
  if (csi && IsReport(params, final_byte)) return;
  size_t before = keys.size();
  int alt_held = alt ? kAlt : 0;
  if (csi) {
    DecodeCsi(params, final_byte, alt_held, keys);
  } else {
    DecodeSs3(params, final_byte, alt_held, keys);
  }
  if (keys.size() == before) keys.push_back(kKeyWithoutChar);
}

// The length of the character that `byte` begins in the terminal's
// encoding; 0 for a byte that begins none, ASCII included.
size_t CharacterLength(const KeyDecoder& decoder, uint8_t byte) {
  return byte >= 0x80 ? decoder.encoding->length_of(byte) : 0;
}

// A whole character typed: its code page 866 byte, or a key without
// character when it has none.
void DecodeCharacter(const KeyDecoder& decoder, std::string_view bytes, std::vector<int>& keys) {
  char32_t ch = decoder.encoding->decode(bytes);
  int byte = ch == kNoCharacter ? -1 : Cp866FromUnicode(ch);
  keys.push_back(byte >= 0 ? byte : kKeyWithoutChar);
}

void StartPending(KeyDecoder& decoder, uint8_t byte, bool alt) {
  decoder.pending.assign(1, static_cast<char>(byte));
  decoder.waited_ms = 0;
  decoder.alt = alt;
}

void Settle(KeyDecoder& decoder) {
  decoder.pending.clear();
  decoder.alt = false;
  decoder.payload_left = 0;
}

// A byte with nothing pending. `lf_with_cr`: a CR taken as Enter came right
// before it in the burst, so a line feed is part of that Enter.
void DecodePlain(KeyDecoder& decoder, uint8_t byte, bool lf_with_cr, std::vector<int>& keys) {
  if (byte == kEscByte || CharacterLength(decoder, byte) > 0) {
    StartPending(decoder, byte, false);
  } else if (byte == '\r') {
    keys.push_back(kKeyEnter);
    decoder.after_cr = true;
  } else if (byte == '\n') {
    if (!lf_with_cr) keys.push_back(kKeyEnter);
  } else if (byte == 127 || byte == 8) {
    keys.push_back(kKeyBackspace);
  } else if (byte == 3) {
    keys.push_back(kKeyBreak);
  } else if (byte == 0 || byte >= 0x80) {  // Ctrl-Space, or a byte that begins no character
    keys.push_back(kKeyWithoutChar);
  } else {
    keys.push_back(byte);
  }
}

// The byte after an Esc; false when the byte is a key of its own. In the
// same burst the Esc is Alt held with that key; from a later burst it is
// Alt only for a sequence or a key with an Alt code, which a terminal may
// send in pieces, and otherwise an Esc typed on its own.
bool ContinueEsc(KeyDecoder& decoder, uint8_t byte, bool same_burst, std::vector<int>& keys) {
  if (byte == '[' || byte == 'O') {
    decoder.pending += static_cast<char>(byte);
    return true;
  }
  bool alt_esc = decoder.alt;  // Esc Esc: Alt with the Esc key
  Settle(decoder);
  if (alt_esc) {
    keys.push_back(kKeyWithoutChar);
    return false;
  }
  if (AltScanCode(byte) >= 0) {
    EmitAlt(keys, byte);
    return true;
  }
  if (!same_burst) {
    keys.push_back(kKeyEsc);
    return false;
  }
  if (byte == 3) return false;  // Alt does not stop the break key
  if (byte == kEscByte || CharacterLength(decoder, byte) > 0) {
    StartPending(decoder, byte, true);  // Alt with a sequence or a character still to come
  } else {
    if (byte == '\r') decoder.after_cr = true;  // Alt+Enter, with its line feed
    keys.push_back(kKeyWithoutChar);
  }
  return true;
}

// Adds `byte` to the pending sequence by the ECMA-48 grammar: parameter
// bytes 0x30-0x3F, intermediate bytes 0x20-0x2F and one final byte
// 0x40-0x7E. False when the byte cannot belong to it: the sequence is
// broken off, dropped, and the byte is a key of its own.
bool ContinueSequence(KeyDecoder& decoder, uint8_t byte, std::vector<int>& keys) {
  std::string& seq = decoder.pending;
  bool csi = seq[1] == '[';
  if (csi && seq.size() == 2 && byte == 'M') {  // a mouse report, bytes of any value follow
    seq += 'M';
    decoder.payload_left = kMouseReportBytes;
    return true;
  }
  // The Linux console's "CSI [ A" and rxvt's "CSI 7 $" stretch the grammar:
  // this '[' is no final byte and this '$' no intermediate one.
  bool linux_bracket = csi && seq.size() == 2 && byte == '[';
  bool rxvt_dollar = csi && byte == '$' && IsParameterByte(seq.back());
  bool ends = (IsFinalByte(byte) && !linux_bracket) || rxvt_dollar;
  if (!ends && !linux_bracket && !(byte >= 0x20 && byte <= 0x3F)) {
    Settle(decoder);
    return false;
  }
  // A sequence that grows past kMaxSequence is swallowed up to its final
  // byte and dropped whole, rather than cut and shown as text. Its last byte
  // is kept for the '$' above.
  bool fits = seq.size() < kMaxSequence;
  if (fits) {
    seq += static_cast<char>(byte);
  } else {
    seq.back() = static_cast<char>(byte);
  }
  if (ends) {
    if (fits) DecodeSequence(seq, decoder.alt, keys);
    Settle(decoder);
  }
  return true;
}

// Adds `byte` to the pending character; false when it cuts the character
// short, which then was a key without character (an 8-bit meta byte, say)
// and the byte is a key of its own.
bool ContinueCharacter(KeyDecoder& decoder, uint8_t byte, std::vector<int>& keys) {
  std::string& pending = decoder.pending;
  if (!decoder.encoding->continues(byte)) {
    Settle(decoder);
    keys.push_back(kKeyWithoutChar);
    return false;
  }
  pending += static_cast<char>(byte);
  if (pending.size() == CharacterLength(decoder, static_cast<uint8_t>(pending[0]))) {
    if (decoder.alt) {
      keys.push_back(kKeyWithoutChar);  // Alt with a letter that has no Alt code
    } else {
      DecodeCharacter(decoder, pending, keys);
    }
    Settle(decoder);
  }
  return true;
}

void DecodeByte(KeyDecoder& decoder, uint8_t byte, bool same_burst, std::vector<int>& keys) {
  bool lf_with_cr = decoder.after_cr;
  decoder.after_cr = false;
  const std::string& pending = decoder.pending;
  if (decoder.payload_left > 0) {
    if (--decoder.payload_left == 0) Settle(decoder);
    return;
  }
  if (pending == "\x1b") {
    if (ContinueEsc(decoder, byte, same_burst, keys)) return;
  } else if (!pending.empty() && pending[0] == kEscByte) {
    if (ContinueSequence(decoder, byte, keys)) return;
  } else if (!pending.empty()) {
    if (ContinueCharacter(decoder, byte, keys)) return;
  }
  DecodePlain(decoder, byte, lf_with_cr, keys);
}

}  // namespace

void DecodeBurst(KeyDecoder& decoder, std::string_view burst, std::vector<int>& keys) {
  decoder.after_cr = false;
  for (size_t i = 0; i < burst.size(); ++i) {
    DecodeByte(decoder, static_cast<uint8_t>(burst[i]), i > 0, keys);
  }
}

// Idle time may pile up in waited_ms unseen: whatever starts pending next
// starts its wait from zero.
void DecodeTimePassed(KeyDecoder& decoder, int ms, std::vector<int>& keys) {
  decoder.waited_ms += ms;
  if (decoder.waited_ms >= kEscapeWaitMs) DecodeEnd(decoder, keys);
}

// Esc and "Esc O" alone are keys a person typed: Esc, and Alt+O, since a
// terminal sends the rest of an SS3 key at once. "Esc [" alone is Alt+[,
// Esc Esc Alt+Esc, and a UTF-8 lead alone an 8-bit meta byte: keys without
// character. Half a sequence or mouse report is dropped.
void DecodeEnd(KeyDecoder& decoder, std::vector<int>& keys) {
  const std::string& pending = decoder.pending;
  if (decoder.payload_left > 0 || pending.empty()) {
    // nothing that a key was pressed for
  } else if (pending == "\x1b") {
    keys.push_back(decoder.alt ? kKeyWithoutChar : kKeyEsc);
  } else if (pending == "\x1bO") {
    EmitAlt(keys, 'O');
  } else if (pending == "\x1b[" || pending[0] != kEscByte) {
    keys.push_back(kKeyWithoutChar);
  }
  Settle(decoder);
  decoder.waited_ms = 0;
}

bool DecoderPending(const KeyDecoder& decoder) { return !decoder.pending.empty(); }

std::string DecodeText(std::string_view utf8) {
  KeyDecoder decoder;
  std::vector<int> keys;
  DecodeBurst(decoder, utf8, keys);
  DecodeEnd(decoder, keys);
  std::string text;
  for (int key : keys) {
    if (key < kKeyBreak) text += static_cast<char>(key);
  }
  return text;
}
