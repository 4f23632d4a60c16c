/*
 * Checks the screen model, which takes bytes as a console would and keeps the cells, the cursor
 * and a count of bells. Each test writes bytes through ScreenWrite, most often after putting the
 * cursor somewhere, and then reads rows or the cursor back. Columns run from 1 to 80 and rows from
 * 1 to 25, and many cases sit at those edges, where writing wraps, scrolls or stays put.
 */
#include "console/terminal/screen_model.h"

#include <gtest/gtest.h>

#include "tests/support/screen_rows.h"

namespace {

struct Cursor {
  int column, row;
};

// Starts from a blank screen. ScreenMoveCursor ignores a place off the screen, so a wrong argument
// here would leave the cursor where a new screen has it.
ScreenModel At(int column, int row) {
  ScreenModel screen;
  ScreenMoveCursor(screen, column, row);
  return screen;
}

TEST(ScreenModelTest, ControlBytesMoveTheCursor) {
  struct {
    const char* name;
    Cursor start;
    std::string bytes;
    Cursor end;
  } cases[] = {
      {"text moves on", {1, 1}, "abc", {4, 1}},
      {"cr to column 1", {10, 3}, "\r", {1, 3}},
      {"lf down, same column", {10, 3}, "\n", {10, 4}},
      {"bs one back", {10, 3}, "\b", {9, 3}},
      {"bs not past column 1", {1, 3}, "\b\b", {1, 3}},
      {"bell moves nothing", {5, 5}, "\a", {5, 5}},
      {"wrap past the last column", {79, 2}, "xy", {1, 3}},
      {"lf on the last row stays there", {4, 25}, "\n", {4, 25}},
  };
  for (const auto& c : cases) {
    ScreenModel screen = At(c.start.column, c.start.row);
    ScreenWrite(screen, c.bytes);
    EXPECT_EQ(screen.column, c.end.column) << c.name;
    EXPECT_EQ(screen.row, c.end.row) << c.name;
  }
}

TEST(ScreenModelTest, EveryOtherByteIsACell) {
  ScreenModel screen;
  // The length 6 is given because the text holds a zero byte, at which a plain literal would end.
  ScreenWrite(screen, std::string("\x01\x1b\x7f\x00\xff\x1a", 6));
  EXPECT_EQ(ScreenRowText(screen, 1), std::string("\x01\x1b\x7f\x00\xff\x1a", 6));
}

// A write is taken a word of bytes at a time where it holds no control
// byte: one write of a text leaves the screen as its bytes written one by
// one do, whatever stands around the control bytes and where they fall.
TEST(ScreenModelTest, AWriteInOnePieceIsItsBytesOneByOne) {
  const std::string kTexts[] = {
      " 17|    752 | St Petersburg| 650  | 03:45 |  05:30 |  09:15 | 62    | 112 \r\n",
      std::string(100, 'x') + "\b\by\r\n" + std::string(20, '-') + "\a",
      std::string("\x01\x09\x0c\x0e\x0d\x1b\x0a\x08\x07\x00\x0b\x06", 12) + std::string(75, '#'),
      "Name: \x8c\xae\xe1\xaa\xa2\xa0\r\n\r\n\r\n" + std::string(2000, 'q'),
  };
  for (const std::string& text : kTexts) {
    // Row 24 has one row under it, so the longer texts also scroll; columns 73 and 80 make the
    // wrap fall early in a text.
    for (int column : {1, 5, 73, 80}) {
      ScreenModel whole = At(column, 24);
      ScreenModel by_bytes = whole;
      ScreenWrite(whole, text);
      for (char c : text) ScreenWrite(by_bytes, std::string_view(&c, 1));
      EXPECT_EQ(whole.cells, by_bytes.cells) << text.substr(0, 20) << ", column " << column;
      EXPECT_EQ(whole.column, by_bytes.column);
      EXPECT_EQ(whole.row, by_bytes.row);
      EXPECT_EQ(whole.bells, by_bytes.bells);
    }
  }
}

TEST(ScreenModelTest, BellIsCountedNotShown) {
  ScreenModel screen;
  ScreenWrite(screen, "a\a\ab");
  EXPECT_EQ(screen.bells, 2u);
  EXPECT_EQ(ScreenRowText(screen, 1), "ab");
}

TEST(ScreenModelTest, GoingDownFromTheLastRowScrollsAndBlanksIt) {
  ScreenModel screen;
  for (int row = 1; row <= kScreenRows; ++row) {
    ScreenWrite(screen, "row" + std::to_string(row) + (row < kScreenRows ? "\r\n" : ""));
  }
  ScreenWrite(screen, "\r\nnew");
  EXPECT_EQ(ScreenRowText(screen, 1), "row2");
  EXPECT_EQ(ScreenRowText(screen, 24), "row25");
  EXPECT_EQ(ScreenRowText(screen, 25), "new");
}

TEST(ScreenModelTest, LastCellOfTheScreenScrollsAtOnce) {
  // The z fills column 80 of row 25, the cursor would wrap to row 26, and the screen moves up at
  // once: z ends on row 24 and the cursor at column 1 of row 25.
  ScreenModel screen = At(80, 25);
  ScreenWrite(screen, "z");
  EXPECT_EQ(ScreenRowText(screen, 24), std::string(79, ' ') + "z");
  EXPECT_EQ(ScreenRowText(screen, 25), "");
  EXPECT_EQ(screen.row, 25);
  EXPECT_EQ(screen.column, 1);
}

TEST(ScreenModelTest, MoveOffTheScreenIsIgnoredAndClearHomes) {
  ScreenModel screen = At(7, 8);
  for (Cursor off : {Cursor{0, 1}, Cursor{1, 0}, Cursor{81, 1}, Cursor{1, 26}}) {
    ScreenMoveCursor(screen, off.column, off.row);
    EXPECT_EQ(screen.column, 7);
    EXPECT_EQ(screen.row, 8);
  }
  // The x lands at column 7 of row 8, so ScreenClear has something to remove.
  ScreenWrite(screen, "x");
  ScreenClear(screen);
  EXPECT_EQ(ScreenRowText(screen, 8), "");
  EXPECT_EQ(screen.column, 1);
  EXPECT_EQ(screen.row, 1);
}

}  // namespace
