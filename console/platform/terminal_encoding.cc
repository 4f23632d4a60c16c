/*
 * Turns the UTF-8 bytes of one character into its value and back, through the function table at
 * the end; decoding relies on length and continuation checks made before it.
 */
#include "console/platform/terminal_encoding.h"

namespace {

// C0 and C1 could begin only overlong forms, and F5 and up only values past 10FFFF, so they give 0
// too.
size_t Utf8Length(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool Utf8Continues(uint8_t byte) { return byte >= 0x80 && byte <= 0xBF; }

// An overlong form and a surrogate make no character, though they would
// decode to one.
char32_t Utf8Decode(std::string_view bytes) {
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // The mask keeps the lead's payload bits, five of them for two bytes: in hex, D0 96 gives 10
  // here, and the next byte's 16 makes it 416.
  char32_t ch = static_cast<uint8_t>(bytes[0]) & (0x7F >> bytes.size());
  for (char c : bytes.substr(1)) ch = ch << 6 | (static_cast<uint8_t>(c) & 0x3F);
  if (ch < kSmallest[bytes.size()] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
    return kNoCharacter;
  }
  return ch;
}

size_t Utf8Append(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
    return 1;
  }
  if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
    return 2;
  }
  if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
    return 3;
  }
  out += static_cast<char>(0xF0 | (ch >> 18));
  out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
  out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (ch & 0x3F));
  return 4;
}

}  // namespace

const TerminalEncoding kUtf8 = {Utf8Length, Utf8Continues, Utf8Decode, Utf8Append};
