#include "console/platform/screen_diff.h"

#include "console/platform/cp866.h"

namespace {

using Row = std::array<uint8_t, kScreenColumns>;

// Where the terminal's cursor stands while a diff is sent; column 0 when it
// is not known on its row (after the last column was written).
struct Cursor {
  int column;
  int row;
};

// The column after the last non-blank cell of a row; 1 for a blank row.
int BlankFrom(const Row& cells) {
  int end = kScreenColumns;
  while (end > 0 && cells[end - 1] == ' ') --end;
  return end + 1;
}

// The shortest way to put the cursor at `column`, `row`: sending again the
// cells up to it on the same row, a carriage return and line feed, or a
// cursor move.
void MoveTo(std::string& out, const Row& wanted, int column, int row, Cursor& at) {
  if (row == at.row && column == at.column) return;
  std::string move;
  if (row == at.row) {
    move = column == 1 ? "\r" : "\x1b[" + std::to_string(column) + "G";  // CHA
    if (column > at.column && at.column > 0) {
      std::string resent;
      for (int c = at.column; c < column; ++c) AppendGlyphUtf8(resent, wanted[c - 1]);
      if (resent.size() <= move.size()) move = resent;
    }
  } else if (row == at.row + 1 && column == 1) {
    move = "\r\n";  // output is raw: LF moves down only, so CR goes first
  } else {
    move = "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";  // CUP
  }
  out += move;
  at = {column, row};
}

}  // namespace

std::string RenderDiff(TerminalPicture& front, const ScreenModel& back) {
  std::string out;
  Cursor at = {front.shown.column, front.shown.row};
  if (!front.known) {
    out += "\x1b[H\x1b[2J";  // cursor home, erase the whole display
    ScreenClear(front.shown);
    at = {1, 1};
    front.known = true;
  }
  for (int row = 1; row <= kScreenRows; ++row) {
    Row& shown = front.shown.cells[row - 1];
    const Row& wanted = back.cells[row - 1];
    int blank_from = BlankFrom(wanted);
    for (int column = 1; column < blank_from; ++column) {
      if (shown[column - 1] == wanted[column - 1]) continue;
      MoveTo(out, wanted, column, row, at);
      AppendGlyphUtf8(out, wanted[column - 1]);
      shown[column - 1] = wanted[column - 1];
      // Without autowrap the cursor stays on the last column once written.
      at.column = at.column < kScreenColumns ? at.column + 1 : 0;
    }
    if (BlankFrom(shown) > blank_from) {
      MoveTo(out, wanted, blank_from, row, at);
      out += "\x1b[K";  // EL: erase to the end of the line
      for (int column = blank_from; column <= kScreenColumns; ++column) shown[column - 1] = ' ';
    }
  }
  MoveTo(out, back.cells[back.row - 1], back.column, back.row, at);
  front.shown.column = back.column;
  front.shown.row = back.row;
  return out;
}
