#include "console/platform/cp866.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace {

// glibc's own idea of a code page 866 byte, as UTF-8.
std::string IconvUtf8(uint8_t byte) {
  iconv_t converter = iconv_open("UTF-8", "CP866");
  EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1));
  char in[1] = {static_cast<char>(byte)};
  char out[8] = {};
  char* in_at = in;
  char* out_at = out;
  size_t in_left = 1, out_left = sizeof out;
  iconv(converter, &in_at, &in_left, &out_at, &out_left);
  iconv_close(converter);
  return std::string(out, out_at);
}

std::string GlyphUtf8(uint8_t byte) {
  std::string text;
  AppendGlyphUtf8(text, byte);
  return text;
}

TEST(Cp866Test, UpperHalfMatchesIconv) {
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    EXPECT_EQ(GlyphUtf8(static_cast<uint8_t>(byte)), IconvUtf8(static_cast<uint8_t>(byte)))
        << "byte " << byte;
  }
}

TEST(Cp866Test, ControlBytesShowAsTheDosPictures) {
  struct {
    uint8_t byte;
    const char* glyph;
  } cases[] = {{0, " "}, {1, "☺"}, {7, "•"}, {8, "◘"}, {10, "◙"}, {13, "♪"},
               {26, "→"}, {27, "←"}, {31, "▼"}, {127, "⌂"}, {'A', "A"}, {' ', " "}};
  for (auto c : cases) EXPECT_EQ(GlyphUtf8(c.byte), c.glyph) << int{c.byte};
}

TEST(Cp866Test, TypedCharactersMapBackToTheirByte) {
  for (int byte = 0x20; byte <= 0xFF; ++byte) {
    if (byte == 0x7F) continue;
    EXPECT_EQ(Cp866FromUnicode(Cp866Glyph(static_cast<uint8_t>(byte))), byte);
  }
  for (char32_t ch : {U'☺', U'\x01', U'\x7F', U'€', U'\x1B', U'⌂'}) {
    EXPECT_EQ(Cp866FromUnicode(ch), -1) << static_cast<int>(ch);
  }
}

}  // namespace
