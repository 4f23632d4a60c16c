#include "console/terminal/screen_diff.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/terminal/cp866.h"
#include "tests/support/fewest_bytes.h"
#include "tests/support/reference_terminal.h"
#include "tests/unit/menu_screen.h"

namespace {

ScreenModel Written(const std::string& bytes) {
  ScreenModel screen;
  ScreenWrite(screen, bytes);
  return screen;
}

// A page of the list with `rows` trains numbered from `first` on, and the
// pause under it.
std::string ListPage(int first = 100, int rows = 18) {
  std::string page =
      "KOVRA.DAT: Train Information\r\n\r\n"
      " N | Number |     Dest     | Dist |  Time | Depart | Arrive | Price | Seat "
      "\r\n" +
      std::string(76, '-') + "\r\n";
  for (int n = 0; n < rows; ++n) {
    page += "  " + std::to_string(n % 10) + "|    " + std::to_string(first + n) +
            " | \x8c\xae\xe1\xaa\xa2\xa0       | 1850 | 05:50 |  22:30 |  04:20 | 120   | 45 \r\n";
  }
  return page + "\r\nPress any key to continue";
}

// Screens drawn one over the other, as the program's screens follow one
// another, with the corners and the last column among them.
std::vector<ScreenModel> Screens() {
  std::vector<ScreenModel> screens = {
      Written(MenuText()),
      Written(ListPage()),
      Written(ListPage(118)),
      Written(ListPage(136, 4)),
      Written(MenuText() + "\r\nEnter train number: 101\r\nSorry, no such train\r\n"),
      Written("Enter train info\r\n\r\nNumber:          7\r\nDestination:     \x8c"),
      Written("Train information\r\n\r\nNumber:      101\r\nDestination: Tver\r\n"),
      Written(std::string(80 * 25 - 1, 'x')),
      Written(""),
      Written(std::string(79, ' ') + "z\r\n" + std::string(80, '#')),
  };
  ScreenModel corner = Written("");
  corner.cells[24][79] = 'q';
  corner.cells[0][0] = 'p';
  corner.row = 25;
  corner.column = 80;
  screens.push_back(corner);
  return screens;
}

// A random screen: `edits` runs of letters, Cyrillic and blanks written
// over `screen`, so that rows partly agree with each other, and the cursor
// anywhere.
ScreenModel RandomScreen(std::mt19937& random, ScreenModel screen, int edits) {
  std::uniform_int_distribution<int> cell(0, kScreenRows * kScreenColumns - 1);
  std::uniform_int_distribution<int> length(1, 30);
  const uint8_t kBytes[] = {'a', 'b', ' ', 0x8C, 0xE1, '-', ' ', ' '};
  std::uniform_int_distribution<int> which(0, sizeof kBytes - 1);
  for (int run = 0; run < edits; ++run) {
    int at = cell(random);
    uint8_t byte = kBytes[which(random)];
    for (int n = length(random); n > 0 && at < kScreenRows * kScreenColumns; --n, ++at) {
      screen.cells[at / kScreenColumns][at % kScreenColumns] = byte;
    }
  }
  screen.row = std::uniform_int_distribution<int>(1, kScreenRows)(random);
  screen.column = std::uniform_int_distribution<int>(1, kScreenColumns)(random);
  return screen;
}

// Draws `back` over `front` and replays the drawing on the reference
// terminal, which must then show `back` exactly, its cells and its cursor;
// `front` must then know them, so that drawing again sends nothing.
std::string DrawAndCheck(TerminalPicture& front, const ScreenModel& back) {
  ReferenceTerminal terminal;
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) {
      terminal.cells[r][c] = front.known ? Cp866Glyph(front.shown.cells[r][c]) : U'\uFFFD';
    }
  }
  terminal.row = front.known ? front.shown.row : 13;  // anywhere, when not known
  terminal.column = front.known ? front.shown.column : 40;
  std::string sent = RenderDiff(front, back);
  EXPECT_TRUE(TerminalApply(terminal, sent)) << "the terminal cannot follow the drawing";
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) {
      EXPECT_EQ(terminal.cells[r][c], Cp866Glyph(back.cells[r][c]))
          << "row " << r + 1 << ", column " << c + 1;
    }
  }
  EXPECT_EQ(terminal.row, back.row);
  EXPECT_EQ(terminal.column, back.column);
  EXPECT_EQ(front.shown.row, back.row);
  EXPECT_EQ(front.shown.column, back.column);
  EXPECT_EQ(RenderDiff(front, back), "") << "drawing the same again sends something";
  return sent;
}

TEST(ScreenDiffTest, EveryScreenOverEveryOtherIsDrawnRightInTheFewestBytes) {
  std::vector<ScreenModel> screens = Screens();
  for (size_t from = 0; from < screens.size(); ++from) {
    for (size_t to = 0; to < screens.size(); ++to) {
      SCOPED_TRACE("screen " + std::to_string(from) + " to screen " + std::to_string(to));
      TerminalPicture front{screens[from], true};
      size_t fewest = FewestBytes(front, screens[to]);
      EXPECT_EQ(DrawAndCheck(front, screens[to]).size(), fewest);
    }
  }
}

// Pairs of unrelated screens, and screens with a few edits over the one
// before, as a screen's write statements make them.
TEST(ScreenDiffTest, RandomScreensAreDrawnRightInTheFewestBytes) {
  std::mt19937 random(866);
  std::uniform_int_distribution<int> runs(0, 20);
  for (int pair = 0; pair < 80; ++pair) {
    SCOPED_TRACE("pair " + std::to_string(pair));
    TerminalPicture front{RandomScreen(random, ScreenModel(), runs(random)), true};
    ScreenModel back = pair % 2 == 0 ? RandomScreen(random, ScreenModel(), runs(random))
                                     : RandomScreen(random, front.shown, runs(random) % 4);
    size_t fewest = FewestBytes(front, back);
    EXPECT_EQ(DrawAndCheck(front, back).size(), fewest);
  }
}

TEST(ScreenDiffTest, UnknownTerminalIsErasedFromHomeAndDrawnWhole) {
  for (const ScreenModel& screen : Screens()) {
    TerminalPicture front;
    size_t fewest = FewestBytes(front, screen);
    std::string sent = DrawAndCheck(front, screen);
    EXPECT_EQ(sent.substr(0, 7), "\x1b[H\x1b[2J");
    // Going home first costs at most the 3 bytes of "ESC [ H".
    EXPECT_LE(sent.size(), fewest + 3);
  }
}

TEST(ScreenDiffTest, EditingAFieldSendsOnlyTheEdit) {
  struct {
    const char* name;
    std::string before, after;
    int column, row;  // the cursor afterwards; 0 where the writing left it
    std::string sent;
  } cases[] = {
      {"one typed key", "Number: ", "Number: 7", 0, 0, "7"},
      {"one typed Cyrillic key", "Name: ", "Name: \x8c", 0, 0, "\xd0\x9c"},
      {"backspace", "Number: 42", "Number: 4 \b", 0, 0, "\b \b"},
      {"enter at the end of a field", "Number: 42", "Number: 42\r\n", 0, 0, "\r\n"},
      {"a refused time blanked for the next try", "Time [h:m]:      7:61\r\n", "Time [h:m]:", 18, 1,
       "\x1b[1;18H\x1b[K"},
  };
  for (const auto& c : cases) {
    TerminalPicture front;
    RenderDiff(front, Written(c.before));
    ScreenModel after = Written(c.after);
    if (c.row != 0) ScreenMoveCursor(after, c.column, c.row);
    EXPECT_EQ(RenderDiff(front, after), c.sent) << c.name;
  }
}

TEST(ScreenDiffTest, NothingIsTakenForGrantedAfterTheLastColumn) {
  TerminalPicture front;
  RenderDiff(front, Written(""));
  ScreenModel back = Written("");
  back.cells[0][79] = 'x';
  back.cells[0][78] = 'w';
  back.column = 79;
  // Without autowrap the cursor stays on column 80, but not every terminal
  // agrees, so the column is set again rather than stepped back to.
  EXPECT_EQ(DrawAndCheck(front, back), "\x1b[79Gwx\x1b[79G");
  // Nor is a row below reached by LF and BS from there.
  back.cells[0][79] = 'y';
  back.cells[1][78] = 'z';
  back.row = 2;
  back.column = 80;
  EXPECT_EQ(DrawAndCheck(front, back), "wy\n\x1b[79Gz");
}

// The example that the drawing's header works through.
TEST(ScreenDiffTest, TheWorkedExampleIsDrawnAsTheHeaderSays) {
  TerminalPicture front{Written("Seat: 12\r\nSorry"), true};
  ScreenMoveCursor(front.shown, 9, 1);
  ScreenModel back = Written("Seat: 15\r\n");
  EXPECT_EQ(DrawAndCheck(front, back), "\b5\r\n\x1b[K");
}

// Each way of moving and of erasing, where it is the one cheapest: the
// drawing takes it and sends the fewest bytes there, and without it could
// not. The cursor stands where the text before the change leaves it, or
// at `column`, `row`; the screen drawn has it where its text leaves it, or
// at `to_column`, `to_row`.
TEST(ScreenDiffTest, EachWayIsTakenWhereItIsCheapest) {
  struct {
    const char* way;
    std::string before, after;
    int column, row, to_column, to_row;  // 0: where the text leaves it
    std::string sent;
  } cases[] = {
      {"CUP, up, and to a row's start", "Price [$]:\r\n\r\n\r\n", "Price [$]: 7\r\n\r\n\r\n", 0, 0,
       0, 0, "\x1b[1;12H7\x1b[4H"},
      {"CUP to the row's start and a cell again, up to column 2", "\r\n\r\nab", "\r\n\r\naX", 5, 10,
       5, 10,
       "\x1b[3Ha"
       "X\x1b[10;5H"},
      {"LF keeping the column", "ab", "ab\r\n\r\n  X", 0, 0, 0, 0, "\n\nX"},
      {"CR", "Name: ", "Name: \r\n\r\nX", 0, 0, 0, 0, "\r\n\nX"},
      {"CHA, on along the row", "Number: 42",
       std::string("Number: 42") + std::string(29, ' ') + "X", 0, 0, 0, 0, "\x1b[40GX"},
      {"BS", "Seat: 12", "Seat: 15", 9, 1, 9, 1, "\b5"},
      {"LF and cells again",
       "\r\n\x8c\x8c\x8c\x8c"
       "abc",
       "\r\n\x8c\x8c\x8c\x8c"
       "abcX",
       5, 1, 0, 0, "\nabcX"},
      {"cells sent again, on along the row", "ab12cd", "xb12xd", 1, 1, 6, 1, "xb12x"},
      {"CR and cells again of the row it goes to", std::string(49, '\x8c') + "\r\nab",
       std::string(49, '\x8c') + "\r\nabX", 50, 1, 0, 0, "\n\rabX"},
      {"CR and cells again of the row it starts on", std::string(49, '-') + "\r\n\x8c\x8c",
       std::string(49, '-') + "\r\n\x8c\x8cX", 50, 1, 0, 0, "\r--\nX"},
      {"CHA back, and EL for a row's end", "Sorry, no such train", "Sorry", 0, 0, 0, 0,
       "\x1b[6G\x1b[K"},
      {"EL, then the rest of the row again", std::string(40, '-') + "ab",
       std::string(40, ' ') + "ab", 1, 1, 43, 1, "\x1b[K\x1b[41Gab"},
      {"ED for the screen's end", "Menu\r\nEnter: 1\r\nSorry\r\n", "Menu\r\n", 0, 0, 0, 0,
       "\x1b[2H\x1b[J"},
      {"ED at a row's start, then the rest", "Menu\r\njunk\r\njunk", "Menu\r\n\r\n\r\nTver", 5, 2,
       0, 0, "\r\x1b[J\n\nTver"},
      {"EL at the start of a row, reached by CUP",
       "title\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n    xxxx\r\n\r\nkeep me",
       "title\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nkeep me", 4, 3, 7, 13,
       "\x1b[10H\x1b[K\x1b[13;7H"},
      {"ED at a wrong cell with only blanks before it on its row", "\r\n\r\n\r\n\r\njunk",
       "\r\n" + std::string(73, ' ') + "-------\r\n\r\n\r\n\r\n\r\n\r\naaa", 1, 1, 10, 7,
       "\x1b[J\n\x1b[74G-------\x1b[9Haaa\x1b[7;10H"},
      {"ED where the cursor stands, in the blanks before the first wrong cell",
       std::string(8, '\n') + std::string(27, ' ') + "xxxx", "", 22, 7, 43, 24,
       "\x1b[J\x1b[24;43H"},
      {"ED 2 where the cursor stands", "junk", std::string(19, '\n') + "    X", 5, 20, 0, 0,
       "\x1b[2JX"},
      {"ED at the last written row's start, over a full page", ListPage(), ListPage(136, 4), 0, 0,
       0, 0, "\x1b[5;10H36\n\b\b37\n\b\b38\n\b\b39\r\n\x1b[J\nPress any key to continue"},
  };
  for (const auto& c : cases) {
    TerminalPicture front{Written(c.before), true};
    if (c.row != 0) ScreenMoveCursor(front.shown, c.column, c.row);
    ScreenModel after = Written(c.after);
    if (c.to_row != 0) ScreenMoveCursor(after, c.to_column, c.to_row);
    size_t fewest = FewestBytes(front, after);
    EXPECT_EQ(DrawAndCheck(front, after), c.sent) << c.way;
    EXPECT_EQ(c.sent.size(), fewest) << c.way;
  }
}

}  // namespace
