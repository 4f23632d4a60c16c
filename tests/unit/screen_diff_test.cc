#include "console/platform/screen_diff.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/platform/cp866.h"
#include "tests/support/fewest_bytes.h"
#include "tests/support/reference_terminal.h"
#include "tests/unit/menu_screen.h"

namespace {

ScreenModel Written(const std::string& bytes) {
  ScreenModel screen;
  ScreenWrite(screen, bytes);
  return screen;
}

std::string ListPage() {
  std::string page =
      "KOVRA.DAT: Train Information\r\n\r\n"
      " N | Number |     Dest     | Dist |  Time | Depart | Arrive | Price | Seat "
      "\r\n" +
      std::string(76, '-') + "\r\n";
  for (int n = 0; n < 18; ++n) {
    page += "  " + std::to_string(n % 10) + "|    " + std::to_string(100 + n) +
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
// terminal, which must then show `back` exactly: its cells, and its cursor
// when `place_cursor`; `front` must then know where the cursor is.
std::string DrawAndCheck(TerminalPicture& front, const ScreenModel& back,
                         bool place_cursor = true) {
  ReferenceTerminal terminal;
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) {
      terminal.cells[r][c] = front.known ? Cp866Glyph(front.shown.cells[r][c]) : U'\uFFFD';
    }
  }
  terminal.row = front.known ? front.shown.row : 13;  // anywhere, when not known
  terminal.column = front.known ? front.shown.column : 40;
  terminal.past_last_column = front.known && front.past_last_column;
  std::string sent = RenderDiff(front, back, place_cursor);
  EXPECT_TRUE(TerminalApply(terminal, sent)) << "the terminal cannot follow the drawing";
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) {
      EXPECT_EQ(terminal.cells[r][c], Cp866Glyph(back.cells[r][c]))
          << "row " << r + 1 << ", column " << c + 1;
    }
  }
  EXPECT_EQ(terminal.row, front.shown.row);
  EXPECT_EQ(terminal.column, front.shown.column);
  EXPECT_EQ(terminal.past_last_column, front.past_last_column);
  if (place_cursor) {
    EXPECT_EQ(terminal.row, back.row);
    EXPECT_EQ(terminal.column, back.column);
  }
  EXPECT_EQ(RenderDiff(front, back, place_cursor), "") << "drawing the same again sends something";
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
  // Left there, the cursor is known to be past the last column, and the
  // next drawing sets the column too.
  back.cells[0][79] = 'y';
  EXPECT_EQ(DrawAndCheck(front, back, false), "wy");
  EXPECT_TRUE(front.past_last_column);
  back.cells[0][77] = 'v';
  EXPECT_EQ(DrawAndCheck(front, back, false), "\x1b[78Gv");
  EXPECT_FALSE(front.past_last_column);
}

TEST(ScreenDiffTest, AStatementThatOnlyMovesTheCursorSendsNothing) {
  TerminalPicture front;
  RenderDiff(front, Written("Main menu"));
  // A line end and a blank line: no cell changes, and the terminal's cursor
  // stays after the text until a later drawing takes it on.
  EXPECT_EQ(RenderStatement(front, Written("Main menu\r\n\r\n")), "");
  EXPECT_EQ(front.shown.row, 1);
  EXPECT_EQ(front.shown.column, 10);
  EXPECT_EQ(RenderStatement(front, Written("Main menu\r\n\r\n1.")), "\r\n\n1.");
  // A statement that draws puts the cursor in place with its cells.
  ScreenModel blanked = Written("Main menu\r\n\r\n1 \b");
  EXPECT_EQ(RenderStatement(front, blanked), "\b \b");
  EXPECT_EQ(front.shown.column, 2);
}

}  // namespace
