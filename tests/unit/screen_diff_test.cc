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
      {"a jump on the row uses the column move", "abcdefgh", "Xbcdefgh\b\b\b\b\b\b\b", "\x1b[1GX"},
      {"a short gap is sent again", "abcde", "XbcYe\b", "\x1b[1GXbcY"},
      {"another row", "a", "a\r\n\r\nz", "\x1b[3;1Hz"},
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
  EXPECT_EQ(RenderDiff(front, back), "\x1b[79Gwx\x1b[1G");
}

}  // namespace
