/*
 * Takes kUtf8 both ways: characters at the edges of each encoded length are appended, measured by
 * their lead byte, walked and decoded back, while malformed forms must decode to kNoCharacter or
 * have no length.
 */
#include "console/terminal/terminal_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every length of UTF-8 at its edges: what is drawn is read back whole.
TEST(Utf8Test, DrawnCharactersAreTypedBackWhole) {
  for (char32_t ch : {U'\u0080', U'\u00a0', U'\u041c', U'\u07ff', U'\u0800', U'\u2591', U'\uffff',
                      U'\U00010000', U'\U0010ffff'}) {
    std::string bytes;
    size_t size = kUtf8.append(bytes, ch);
    ASSERT_EQ(size, bytes.size());
    EXPECT_EQ(kUtf8.length_of(static_cast<uint8_t>(bytes[0])), size) << static_cast<int>(ch);
    for (size_t i = 1; i < size; ++i) EXPECT_TRUE(kUtf8.continues(static_cast<uint8_t>(bytes[i])));
    EXPECT_EQ(kUtf8.decode(bytes), ch) << static_cast<int>(ch);
  }
}

TEST(Utf8Test, FormsThatMakeNoCharacter) {
  struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"overlong A", "\xc1\x81"},
      {"overlong 3 bytes", "\xe0\x81\x81"},
      {"overlong 4 bytes", "\xf0\x80\x81\x81"},
      {"surrogate", "\xed\xa0\x80"},
      {"past U+10FFFF", "\xf4\x90\x80\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(kUtf8.decode(c.bytes), kNoCharacter) << c.name;
  // A length of 0 marks a byte that cannot begin a character: 0x80 and 0xBF only continue one,
  // 0xC0 and 0xC1 could begin only overlong forms, and 0xF5 upward would pass U+10FFFF.
  for (int lead : {0x80, 0xBF, 0xC0, 0xC1, 0xF5, 0xFF}) {
    EXPECT_EQ(kUtf8.length_of(static_cast<uint8_t>(lead)), 0u) << lead;
  }
  EXPECT_FALSE(kUtf8.continues(0x7F));
  EXPECT_FALSE(kUtf8.continues(0xC0));
}

}  // namespace
