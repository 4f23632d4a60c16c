#include "console/terminal/window_rows.h"

#include <gtest/gtest.h>

#include <string>

#include "console/terminal/screen_diff.h"
#include "tests/support/screen_rows.h"

namespace {

// A screen with its row number written on each row, the cursor on `row`.
ScreenModel NumberedRows(int cursor_row) {
  ScreenModel screen;
  for (int row = 1; row <= kScreenRows; ++row) {
    ScreenMoveCursor(screen, 1, row);
    ScreenWrite(screen, "row " + std::to_string(row));
  }
  ScreenMoveCursor(screen, 7, cursor_row);
  return screen;
}

TEST(WindowRowsTest, ShortWindowShowsTheRowsThatHoldTheCursor) {
  struct {
    int cursor_row, window_rows, first_row;
  } cases[] = {{1, 24, 1}, {24, 24, 1}, {25, 24, 2}, {25, 25, 1}, {25, 50, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(FirstRowShown(NumberedRows(c.cursor_row), c.window_rows), c.first_row)
        << "cursor on " << c.cursor_row << " in " << c.window_rows << " rows";
  }
}

TEST(WindowRowsTest, ViewHasThe24RowsAtTheTopAndTheCursorMovedWithThem) {
  for (int first_row : {1, 2}) {
    ScreenModel screen = NumberedRows(first_row == 1 ? 24 : 25);
    screen.bells = 3;
    ScreenModel view = WindowView(screen, first_row);
    for (int row = 1; row <= kShortWindowRows; ++row) {
      EXPECT_EQ(ScreenRowText(view, row), "row " + std::to_string(row + first_row - 1));
    }
    EXPECT_EQ(ScreenRowText(view, kScreenRows), "");
    EXPECT_EQ(view.row, 24);
    EXPECT_EQ(view.column, 7);
    EXPECT_EQ(view.bells, 3u);
  }
}

// Drawn on a window of 24 rows, the view never moves the cursor to row 25,
// nor with a line feed from row 24, where the terminal would scroll.
TEST(WindowRowsTest, DrawingAViewStaysOnTheWindow) {
  TerminalPicture front;
  RenderDiff(front, WindowView(NumberedRows(24), 1));
  ScreenModel scrolled = NumberedRows(25);
  ScreenWrite(scrolled, "\r\n\r\nend");
  std::string sent = RenderDiff(front, WindowView(scrolled, 2));
  EXPECT_EQ(sent.find("\x1b[25;"), std::string::npos) << sent;
  EXPECT_EQ(front.shown.row, 24);
  EXPECT_EQ(ScreenRowText(front.shown, 24), "end");
}

}  // namespace
