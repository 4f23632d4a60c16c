#include "console/platform/screen_diff.h"

#include <gtest/gtest.h>

namespace {

ScreenModel Written(const std::string& bytes) {
  ScreenModel screen;
  ScreenWrite(screen, bytes);
  return screen;
}

TEST(ScreenDiffTest, UnknownTerminalIsClearedAndDrawnWhole) {
  TerminalPicture front;
  EXPECT_EQ(RenderDiff(front, Written("ab\r\n c")), "\x1b[H\x1b[2Jab\x1b[2;2Hc");
  EXPECT_TRUE(front.known);
}

TEST(ScreenDiffTest, SendsOnlyTheChangedCells) {
  struct {
    const char* name;
    std::string before, after, sent;
  } cases[] = {
      {"nothing changed, cursor stays", "abc", "abc", ""},
      {"one typed key", "Number: ", "Number: 7", "7"},
      {"a jump back on the row", "abcdefghij", "abcdXfghij\r", "\x1b[5GX\r"},
      {"a short gap is sent again", "abcde", "XbcYe\b", "\rXbcY"},
      {"a long gap is jumped", "abcdefghij", "XbcdefghiZ\r", "\rX\x1b[10GZ\r"},
      {"the next row by cr lf", "a", "a\r\nb", "\r\nb"},
      {"another row", "a", "a\r\n\r\nz", "\x1b[3;1Hz"},
      {"a row's old tail is erased", "abcdef", "ab", "\x1b[3G\x1b[K"},
      {"a whole old row is erased", "abc\r\n", "\r\n", "\x1b[1;1H\x1b[K\r\n"},
      {"cyrillic as utf-8", "", "\x8c", "\xd0\x9c"},
  };
  for (const auto& c : cases) {
    TerminalPicture front;
    RenderDiff(front, Written(c.before));
    EXPECT_EQ(RenderDiff(front, Written(c.after)), c.sent) << c.name;
  }
}

TEST(ScreenDiffTest, LastColumnLeavesTheCursorWhereItWas) {
  TerminalPicture front;
  RenderDiff(front, Written(""));
  ScreenModel back = Written("");
  back.cells[0][79] = 'x';
  back.cells[0][78] = 'w';
  // Without autowrap the cursor stays on column 80, so the cursor is placed
  // again afterwards.
  EXPECT_EQ(RenderDiff(front, back), "\x1b[79Gwx\r");
}

}  // namespace
