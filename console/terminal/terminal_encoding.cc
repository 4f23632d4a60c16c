/*
 * Converts between UTF-8 bytes and characters, and offers this as the function table kUtf8.
 * Decoding relies on the length found from the lead byte. One encoder serves both single
 * characters at run time and the cell glyph table, built at compile time.
 */
#include "console/terminal/terminal_encoding.h"

#include "console/terminal/cp866.h"

namespace {

// C0 and C1 could only begin overlong forms, and F5 and above only values past 10FFFF, so they
// give 0.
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
  // The mask strips the lead's length bits: for two bytes 0x7F >> 2 is 0x1F, so D0 96 gives 0x10,
  // then 0x416.
  char32_t ch = static_cast<uint8_t>(bytes[0]) & (0x7F >> bytes.size());
  for (char c : bytes.substr(1)) ch = ch << 6 | (static_cast<uint8_t>(c) & 0x3F);
  if (ch < kSmallest[bytes.size()] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
    return kNoCharacter;
  }
  return ch;
}

// The bytes of `ch` into `out`; gives how many.
constexpr size_t Utf8Encode(char32_t ch, std::array<char, 4>& out) {
  if (ch < 0x80) {
    out[0] = static_cast<char>(ch);
    return 1;
  }
  size_t size = ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4;
  constexpr uint8_t kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
  // Filled from the last byte back, six bits each, which leaves in ch just the top bits for the
  // lead byte.
  for (size_t i = size - 1; i > 0; --i, ch >>= 6) out[i] = static_cast<char>(0x80 | (ch & 0x3F));
  out[0] = static_cast<char>(kLead[size] | ch);
  return size;
}

size_t Utf8Append(std::string& out, char32_t ch) {
  std::array<char, 4> bytes{};
  size_t size = Utf8Encode(ch, bytes);
  out.append(bytes.data(), size);
  return size;
}

constexpr CellGlyphs Utf8Cells() {
  CellGlyphs cells{};
  for (int byte = 0; byte < 256; ++byte) {
    char32_t glyph = Cp866Glyph(static_cast<uint8_t>(byte));
    cells.sizes[byte] = static_cast<uint8_t>(Utf8Encode(glyph, cells.bytes[byte]));
  }
  return cells;
}

constexpr CellGlyphs kUtf8Cells = Utf8Cells();

}  // namespace

const TerminalEncoding kUtf8 = {Utf8Length, Utf8Continues, Utf8Decode, Utf8Append, &kUtf8Cells};
