/*
 * Feeds input to the screen model and to a separate reference in step, and replays drawings on a
 * simulated terminal to see that they leave the wanted screen. A mismatch aborts through Require.
 * RenderDiff has to bring front up to date, so successive CheckDrawing calls on one front form a
 * chain, each starting from the screen the last one drew.
 */
#include "fuzz/screen_checks.h"

#include "console/terminal/cp866.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/reference_screen.h"
#include "tests/support/reference_terminal.h"

void CheckScreenModel(std::string_view input, ScreenModel& screen, ScreenModel& halfway) {
  ReferenceScreen reference;
  for (size_t i = 0; i < input.size(); ++i) {
    // Taken before the byte is written: with 5 bytes, halfway holds the first 2. Empty input
    // leaves it as the caller passed it.
    if (i == input.size() / 2) halfway = screen;
    ScreenWrite(screen, input.substr(i, 1));
    ReferencePut(reference, static_cast<uint8_t>(input[i]));
    Require(screen.column >= 1 && screen.column <= kScreenColumns && screen.row >= 1 &&
                screen.row <= kScreenRows,
            "the cursor left the screen");
    Require(screen.column == reference.column && screen.row == reference.row,
            "the cursor is not where the screen's rules put it");
    Require(screen.bells == reference.bells, "bells rung do not match the BEL bytes");
  }
  Require(screen.cells == reference.cells, "the cells are not what the screen's rules give");
}

void CheckDrawing(TerminalPicture& front, const ScreenModel& back) {
  ReferenceTerminal terminal;
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) {
      // With an unknown picture each cell starts as U+FFFD, so one that the drawing fails to
      // overwrite shows up in the comparison below.
      terminal.cells[r][c] = front.known ? Cp866Glyph(front.shown.cells[r][c]) : U'\uFFFD';
    }
  }
  terminal.column = front.shown.column;
  terminal.row = front.shown.row;
  Require(TerminalApply(terminal, RenderDiff(front, back)),
          "the drawing sends more than line moves, cursor moves, erases and UTF-8 characters");
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) {
      Require(terminal.cells[r][c] == Cp866Glyph(back.cells[r][c]), "a cell is drawn wrong");
    }
  }
  Require(terminal.column == back.column && terminal.row == back.row && !terminal.past_last_column,
          "the terminal's cursor is not the screen's");
  Require(front.known && front.shown.cells == back.cells && front.shown.column == back.column &&
              front.shown.row == back.row,
          "the drawing's picture of the terminal is not the screen drawn");
  Require(RenderDiff(front, back).empty(), "drawing the same screen again sends something");
}

ScreenModel ScreenOfInput(std::string_view input) {
  ScreenModel screen;
  size_t i = 0;
  for (auto& line : screen.cells) {
    // The index runs on across rows and wraps, so input must not be empty. With 3 bytes, row 2
    // begins with byte 80 % 3 = 2, the third.
    for (uint8_t& cell : line) cell = static_cast<uint8_t>(input[i++ % input.size()]);
  }
  screen.column = static_cast<uint8_t>(input.front()) % kScreenColumns + 1;
  screen.row = static_cast<uint8_t>(input.back()) % kScreenRows + 1;
  return screen;
}
