#include "console/platform/screen_diff.h"

#include "console/platform/cp866.h"

namespace {

// Unchanged cells up to this many are sent again rather than jumped over:
// a cursor move costs more bytes.
constexpr int kMaxResentCells = 3;

void MoveTo(std::string& out, int column, int row, int& at_column, int& at_row) {
  if (row == at_row && column == at_column) return;
  if (row == at_row) {
    out += "\x1b[" + std::to_string(column) + "G";  // CHA: column on this row
  } else {
    out += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";  // CUP
  }
  at_column = column;
  at_row = row;
}

}  // namespace

std::string RenderDiff(TerminalPicture& front, const ScreenModel& back) {
  std::string out;
  int at_column = front.shown.column;
  int at_row = front.shown.row;
  if (!front.known) {
    out += "\x1b[H\x1b[2J";  // cursor home, erase the whole display
    ScreenClear(front.shown);
    at_column = at_row = 1;
    front.known = true;
  }
  for (int row = 1; row <= kScreenRows; ++row) {
    auto& shown = front.shown.cells[row - 1];
    const auto& wanted = back.cells[row - 1];
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (shown[column - 1] == wanted[column - 1]) continue;
      if (row == at_row && column > at_column && column - at_column <= kMaxResentCells) {
        for (int c = at_column; c < column; ++c) AppendGlyphUtf8(out, wanted[c - 1]);
        at_column = column;
      }
      MoveTo(out, column, row, at_column, at_row);
      AppendGlyphUtf8(out, wanted[column - 1]);
      shown[column - 1] = wanted[column - 1];
      // Without autowrap the cursor stays on the last column once written.
      if (at_column < kScreenColumns) ++at_column;
      else at_column = 0;
    }
  }
  MoveTo(out, back.column, back.row, at_column, at_row);
  front.shown.column = back.column;
  front.shown.row = back.row;
  return out;
}
