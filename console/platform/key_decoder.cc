#include "console/platform/key_decoder.h"

#include <cstring>

#include "console/platform/cp866.h"

namespace {

constexpr uint8_t kEsc = 27;
constexpr size_t kMaxSequence = 32;

// The PC scan codes of an extended key, plain and with one modifier held.
struct ScanCodes {
  int plain, shift, ctrl, alt;
};

enum Key { kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kIns, kDel, kF1 };

constexpr ScanCodes kScanCodes[] = {
    {72, 72, 141, 152},  {80, 80, 145, 160},  {75, 75, 115, 155},  {77, 77, 116, 157},
    {71, 71, 119, 151},  {79, 79, 117, 159},  {73, 73, 132, 153},  {81, 81, 118, 161},
    {82, 82, 146, 162},  {83, 83, 147, 163},  {59, 84, 94, 104},   {60, 85, 95, 105},
    {61, 86, 96, 106},   {62, 87, 97, 107},   {63, 88, 98, 108},   {64, 89, 99, 109},
    {65, 90, 100, 110},  {66, 91, 101, 111},  {67, 92, 102, 112},  {68, 93, 103, 113},
    {133, 135, 137, 139}, {134, 136, 138, 140},
};
constexpr int kKeyCount = sizeof kScanCodes / sizeof kScanCodes[0];

void Emit(std::vector<int>& keys, int key, int modifier) {
  // The modifier parameter is 1 + Shift 1 + Alt 2 + Ctrl 4; a DOS key has
  // one scan code, so Ctrl wins over Alt and Alt over Shift.
  int held = modifier > 1 ? modifier - 1 : 0;
  const ScanCodes& codes = kScanCodes[key];
  keys.push_back(0);
  keys.push_back(held & 4 ? codes.ctrl : held & 2 ? codes.alt : held & 1 ? codes.shift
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
    case 'P': case 'Q': case 'R': case 'S': return kF1 + (final_byte - 'P');
    default: return -1;
  }
}

// The key of "CSI n ~"; -1 if none.
int KeyOfNumber(int n) {
  switch (n) {
    case 1: case 7: return kHome;
    case 4: case 8: return kEnd;
    case 2: return kIns;
    case 3: return kDel;
    case 5: return kPgUp;
    case 6: return kPgDn;
    case 11: case 12: case 13: case 14: case 15: return kF1 + (n - 11);
    case 17: case 18: case 19: case 20: case 21: return kF1 + 5 + (n - 17);
    case 23: return kF1 + 10;
    case 24: return kF1 + 11;
    default: return -1;
  }
}

// A whole CSI sequence: "\x1b[" parameters, final byte. Unknown ones give
// nothing.
void DecodeCsi(const std::string& sequence, std::vector<int>& keys) {
  char final_byte = sequence.back();
  std::string params = sequence.substr(2, sequence.size() - 3);
  if (params.size() == 1 && params[0] == '[') {  // the Linux console's F1..F5
    if (final_byte >= 'A' && final_byte <= 'E') Emit(keys, kF1 + (final_byte - 'A'), 1);
    return;
  }
  int numbers[2] = {0, 1};
  int count = 0;
  for (char c : params) {
    if (c == ';' && count < 1) {
      count = 1;
      numbers[1] = 0;
    } else if (c >= '0' && c <= '9' && numbers[count] < 1000) {
      numbers[count] = numbers[count] * 10 + (c - '0');
    } else {
      return;
    }
  }
  if (final_byte == 'Z' && params.empty()) {
    keys.push_back(0);
    keys.push_back(15);  // Shift-Tab
    return;
  }
  int key = final_byte == '~' ? KeyOfNumber(numbers[0]) : KeyOfFinal(final_byte);
  if (final_byte != '~' && !params.empty() && numbers[0] != 1) key = -1;
  if (key >= 0 && key < kKeyCount) Emit(keys, key, numbers[1]);
}

// Alt with a letter, a digit, "-" or "=": the scan code of that key.
int AltScanCode(uint8_t byte) {
  static const char kRows[][11] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static const int kRowStart[] = {16, 30, 44};
  if (byte >= 'A' && byte <= 'Z') byte = static_cast<uint8_t>(byte - 'A' + 'a');
  for (int row = 0; row < 3; ++row) {
    const char* at = byte ? std::strchr(kRows[row], byte) : nullptr;
    if (at) return kRowStart[row] + static_cast<int>(at - kRows[row]);
  }
  if (byte >= '1' && byte <= '9') return 120 + (byte - '1');
  if (byte == '0') return 129;
  if (byte == '-') return 130;
  if (byte == '=') return 131;
  return -1;
}

size_t Utf8Length(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

void DecodeUtf8(const std::string& bytes, std::vector<int>& keys) {
  char32_t ch = static_cast<uint8_t>(bytes[0]) & (0x7F >> bytes.size());
  for (size_t i = 1; i < bytes.size(); ++i) ch = ch << 6 | (static_cast<uint8_t>(bytes[i]) & 0x3F);
  // Overlong forms and surrogates are no characters; neither maps to a byte.
  int byte = Cp866FromUnicode(ch);
  if (byte >= 0x80) keys.push_back(byte);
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

// Adds `byte` to a pending escape sequence; false when the byte cannot
// belong to it, and the sequence was dealt with.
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
    keys.push_back(0);
    keys.push_back(alt);
    return true;
  }
  if (seq[1] == 'O') {  // SS3: one final byte
    seq.clear();
    int key = KeyOfFinal(static_cast<char>(byte));
    if (key >= 0) Emit(keys, key, 1);
    return key >= 0 || (byte >= 0x40 && byte <= 0x7E);
  }
  bool linux_f_key = seq.size() == 2 && byte == '[';
  // A sequence that grows past kMaxSequence is no key: the rest of it is
  // swallowed up to its final byte, and it is dropped whole.
  bool runaway = seq.size() >= kMaxSequence;
  if (linux_f_key || (byte >= 0x20 && byte <= 0x3F)) {
    if (!runaway) seq += static_cast<char>(byte);
    return true;
  }
  if (byte >= 0x40 && byte <= 0x7E) {
    seq += static_cast<char>(byte);
    if (!runaway) DecodeCsi(seq, keys);
    seq.clear();
    return true;
  }
  seq.clear();  // broken: dropped, and the byte starts afresh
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

void DecodeTimePassed(KeyDecoder& decoder, int ms, std::vector<int>& keys) {
  if (decoder.pending.empty()) return;
  decoder.waited_ms += ms;
  if (decoder.waited_ms >= kEscapeWaitMs) DecodeEnd(decoder, keys);
}

void DecodeEnd(KeyDecoder& decoder, std::vector<int>& keys) {
  if (decoder.pending == "\x1b") {
    keys.push_back(kEsc);
  } else if (decoder.pending == "\x1bO") {  // Alt+O, not the start of SS3
    keys.push_back(0);
    keys.push_back(24);
  }
  decoder.pending.clear();
  decoder.waited_ms = 0;
}

bool DecoderPending(const KeyDecoder& decoder) { return !decoder.pending.empty(); }
