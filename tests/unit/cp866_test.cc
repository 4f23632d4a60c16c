/*
 * Checks the CP866 table in both directions: from byte to glyph against iconv for 0x80 to 0xFF and
 * against a list written by hand below that, then from a typed character back to its byte, with -1
 * where there is none.
 */
#include "console/terminal/cp866.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "console/terminal/terminal_encoding.h"

namespace {

std::string GlyphUtf8(uint8_t byte) {
  std::string text;
  kUtf8.append(text, Cp866Glyph(byte));
  return text;
}

// glibc's table is the independent word on what the upper half shows.
TEST(Cp866Test, UpperHalfMatchesIconv) {
  iconv_t converter = iconv_open("UTF-8", "CP866");
  ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    char in[1] = {static_cast<char>(byte)};
    char out[8];
    // iconv moves both pointers and lowers both counts, so they are set afresh for each byte.
    // out_at ends one past the last byte written and so bounds the expected string.
    char* in_at = in;
    char* out_at = out;
    size_t in_left = sizeof in;
    size_t out_left = sizeof out;
    ASSERT_NE(iconv(converter, &in_at, &in_left, &out_at, &out_left), static_cast<size_t>(-1))
        << "byte " << byte;
    EXPECT_EQ(GlyphUtf8(static_cast<uint8_t>(byte)), std::string(out, out_at)) << "byte " << byte;
  }
  iconv_close(converter);
}

TEST(Cp866Test, LowerHalfShowsAsciiAndTheDosPictures) {
  struct {
    uint8_t byte;
    const char* glyph;
  } cases[] = {{0, " "},   {1, "☺"},   {2, "☻"},   {7, "•"},  {8, "◘"},  {10, "◙"},
               {13, "♪"},  {20, "¶"},  {21, "§"},  {26, "→"}, {27, "←"}, {31, "▼"},
               {' ', " "}, {'A', "A"}, {'~', "~"}, {127, "⌂"}};
  for (const auto& c : cases) EXPECT_EQ(GlyphUtf8(c.byte), c.glyph) << int{c.byte};
}

TEST(Cp866Test, TypedCharactersMapBackToTheirByte) {
  // Bytes below 0x20 are left out because their pictures have no way back: ☺ is byte 1 on the
  // screen but gives -1 when typed.
  for (int byte = 0x20; byte <= 0xFF; ++byte) {
    if (byte == 0x7F) continue;  // ⌂ is shown, never typed
    EXPECT_EQ(Cp866FromUnicode(Cp866Glyph(static_cast<uint8_t>(byte))), byte) << byte;
  }
}

TEST(Cp866Test, CharactersWithNoTypedByteGiveMinusOne) {
  const char32_t kUntyped[] = {U'☺',    U'▼',  U'⌂', U'\x01', U'\x1B',
                               U'\x7F', U'\0', U'€', U'ä',    U'😀'};
  for (char32_t ch : kUntyped) {
    EXPECT_EQ(Cp866FromUnicode(ch), -1) << static_cast<int>(ch);
  }
}

}  // namespace
