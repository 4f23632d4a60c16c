#include "console/platform/key_decoder.h"

#include <string_view>

#include "console/platform/cp866.h"

namespace {

constexpr uint8_t kEsc = 27;
// Longer than any key a terminal sends; past it a sequence is no key.
constexpr size_t kMaxSequence = 32;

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

void EmitExtended(std::vector<int>& keys, int scan_code) {
  keys.push_back(0);
  keys.push_back(scan_code);
}

// `modifier` is the terminal's 1 + Shift 1 + Alt 2 + Ctrl 4. A PC key has
// one scan code however many modifiers are held, so Ctrl wins over Alt and
// Alt over Shift.
void EmitKey(std::vector<int>& keys, Key key, int modifier) {
  int held = modifier > 1 ? modifier - 1 : 0;
  const ScanCodes& codes = kScanCodes[key];
  EmitExtended(keys, held & 4   ? codes.ctrl
                     : held & 2 ? codes.alt
                     : held & 1 ? codes.shift
                                : codes.plain);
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

// A whole sequence: Esc, '[' or 'O', parameters, final byte. Anything not
// known gives nothing, so that no part of it reaches a field as text.
void DecodeSequence(std::string_view sequence, std::vector<int>& keys) {
  char final_byte = sequence.back();
  std::string_view params = sequence.substr(2, sequence.size() - 3);
  if (sequence[1] == 'O') {
    int key = params.empty() ? KeyOfFinal(final_byte) : -1;
    if (key >= 0) EmitKey(keys, static_cast<Key>(key), 1);
    return;
  }
  if (params == "[") {  // the Linux console's F1..F5
    if (final_byte >= 'A' && final_byte <= 'E') {
      EmitKey(keys, static_cast<Key>(kF1 + (final_byte - 'A')), 1);
    }
    return;
  }
  if (params.empty() && final_byte == 'Z') {  // Shift-Tab
    EmitExtended(keys, 15);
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
  int key = -1;
  if (final_byte == '~') {
    key = KeyOfNumber(numbers[0]);
  } else if (params.empty() || numbers[0] == 1) {
    key = KeyOfFinal(final_byte);
  }
  if (key >= 0) EmitKey(keys, static_cast<Key>(key), numbers[1]);
}

// Alt with a letter, a digit, '-' or '=': the scan code of that key; -1
// for any other byte.
int AltScanCode(uint8_t byte) {
  constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  constexpr int kRowStart[] = {16, 30, 44};
  if (byte >= 'A' && byte <= 'Z') byte = static_cast<uint8_t>(byte - 'A' + 'a');
  for (int row = 0; row < 3; ++row) {
    size_t at = kRows[row].find(static_cast<char>(byte));
    if (at != std::string_view::npos) return kRowStart[row] + static_cast<int>(at);
  }
  if (byte >= '1' && byte <= '9') return 120 + (byte - '1');
  if (byte == '0') return 129;
  if (byte == '-') return 130;
  if (byte == '=') return 131;
  return -1;
}

// The length of the UTF-8 character that `lead` begins; 0 for a byte that
// begins none.
size_t Utf8Length(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

void DecodeUtf8(std::string_view bytes, std::vector<int>& keys) {
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  char32_t ch = static_cast<uint8_t>(bytes[0]) & (0x7F >> bytes.size());
  for (char c : bytes.substr(1)) ch = ch << 6 | (static_cast<uint8_t>(c) & 0x3F);
  // An overlong form is no character, though it would decode to a letter.
  if (ch < kSmallest[bytes.size()]) return;
  int byte = Cp866FromUnicode(ch);
  if (byte >= 0) keys.push_back(byte);
}

void DecodePlain(KeyDecoder& decoder, uint8_t byte, std::vector<int>& keys) {
  bool after_cr = decoder.after_cr;
  decoder.after_cr = byte == '\r';
  if (byte == kEsc || Utf8Length(byte) > 0) {
    decoder.pending.assign(1, static_cast<char>(byte));
    decoder.waited_ms = 0;
  } else if (byte == '\r' || (byte == '\n' && !after_cr)) {
    keys.push_back(13);
  } else if (byte == 127 || byte == 8) {
    keys.push_back(8);
  } else if (byte == 3) {
    keys.push_back(kKeyBreak);
  } else if (byte != 0 && byte != '\n' && byte < 0x80) {
    keys.push_back(byte);
  }
}

// Adds `byte` to the pending escape sequence; false when the byte cannot
// belong to it, so the sequence is over and the byte is a key of its own.
bool ContinueEscape(KeyDecoder& decoder, uint8_t byte, std::vector<int>& keys) {
  std::string& seq = decoder.pending;
  if (seq.size() == 1) {
    if (byte == '[' || byte == 'O') {
      seq += static_cast<char>(byte);
      return true;
    }
    seq.clear();
    int alt = AltScanCode(byte);
    if (alt < 0) {
      keys.push_back(kEsc);
      return false;
    }
    EmitExtended(keys, alt);
    return true;
  }
  // A sequence that grows past kMaxSequence is swallowed up to its final
  // byte and dropped whole, rather than cut and shown as text.
  bool fits = seq.size() < kMaxSequence;
  if ((seq == "\x1b[" && byte == '[') || (byte >= 0x20 && byte <= 0x3F)) {
    if (fits) seq += static_cast<char>(byte);
    return true;
  }
  if (byte >= 0x40 && byte <= 0x7E) {
    seq += static_cast<char>(byte);
    if (fits) DecodeSequence(seq, keys);
    seq.clear();
    return true;
  }
  seq.clear();  // broken by a byte no sequence holds: Esc, Ctrl-C or Enter still count
  return false;
}

}  // namespace

void DecodeByte(KeyDecoder& decoder, uint8_t byte, std::vector<int>& keys) {
  std::string& pending = decoder.pending;
  if (!pending.empty() && pending[0] == static_cast<char>(kEsc)) {
    if (ContinueEscape(decoder, byte, keys)) return;
  } else if (!pending.empty()) {
    if (byte >= 0x80 && byte <= 0xBF) {
      pending += static_cast<char>(byte);
      if (pending.size() == Utf8Length(static_cast<uint8_t>(pending[0]))) {
        DecodeUtf8(pending, keys);
        pending.clear();
      }
      return;
    }
    pending.clear();  // a cut-short character is dropped
  }
  DecodePlain(decoder, byte, keys);
}

// Idle time may pile up in waited_ms unseen: whatever starts pending next
// starts its wait from zero.
void DecodeTimePassed(KeyDecoder& decoder, int ms, std::vector<int>& keys) {
  decoder.waited_ms += ms;
  if (decoder.waited_ms >= kEscapeWaitMs) DecodeEnd(decoder, keys);
}

// Esc and "Esc O" alone are keys a person typed: Esc, and Alt+O, since a
// terminal sends the rest of an SS3 key at once. "Esc [" alone is dropped:
// Alt+[ has no key character in the program.
void DecodeEnd(KeyDecoder& decoder, std::vector<int>& keys) {
  if (decoder.pending == "\x1b") {
    keys.push_back(kEsc);
  } else if (decoder.pending == "\x1bO") {
    EmitExtended(keys, AltScanCode('O'));
  }
  decoder.pending.clear();
  decoder.waited_ms = 0;
}

bool DecoderPending(const KeyDecoder& decoder) { return !decoder.pending.empty(); }

std::string DecodeText(std::string_view utf8) {
  KeyDecoder decoder;
  std::vector<int> keys;
  for (char c : utf8) DecodeByte(decoder, static_cast<uint8_t>(c), keys);
  DecodeEnd(decoder, keys);
  return std::string(keys.begin(), keys.end());
}
