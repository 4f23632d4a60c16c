// How the drawing takes the terminal's cursor from where it stands to the
// next cell it must write, and what each way costs in bytes. The terminal
// is in raw mode with autowrap off, so LF goes straight down and keeps the
// column.
//
// The ways, each a named piece:
// - kPosition: CUP, "ESC [ row ; column H", with a row or column of 1 left
//   out ("ESC [ H" is the top left corner);
// - kRowStartAndCells: CUP to column 1 of the row, then the row's cells up
//   to the column sent again: cheaper than a CUP to column 2 by a byte;
// - going down, LFs, and along the row one of:
//   kStay (the column is the one LF keeps), kReturn (CR, to column 1),
//   kColumn (CHA, "ESC [ column G"), kBackspaces (BS, one per column back),
//   kCellsAgain (the cells from here to the column sent again),
//   kReturnAndCells (CR and the row's cells up to the column sent again).
//   Cells sent again may be those of the row the move starts on, before
//   the LFs, or those of the row it ends on, after them: whichever cost
//   less.
// Cells sent again lie between the drawing's place and the next cell it
// must write, so the terminal shows them right already and keeps them so.
#ifndef VELMORA_CONSOLE_TERMINAL_CURSOR_MOVES_H_
#define VELMORA_CONSOLE_TERMINAL_CURSOR_MOVES_H_

#include <array>
#include <cstdint>
#include <string>

#include "console/terminal/row_columns.h"
#include "console/terminal/screen_model.h"
#include "console/terminal/terminal_encoding.h"

// Once the last column of a row is written the cursor stays there, but
// terminals disagree on whether a BS, EL or a cell then acts from there:
// past the last cell only a move that sets the column is trusted.
inline constexpr int kRowEnd = kScreenColumns + 1;

struct Place {
  int row;
  int column;  // 1..kScreenColumns, or kRowEnd
};

inline bool operator==(Place a, Place b) { return a.row == b.row && a.column == b.column; }

// The order in which a drawing passes places: left to right, a row's end
// before the next row.
inline int Order(Place p) { return (p.row - 1) * (kScreenColumns + 1) + p.column - 1; }

// What a drawing sends: `back` in the terminal's glyphs; of each row the
// cells not blank, those whose glyph is not their own byte, and before each
// column the bytes the glyphs before it take over one a cell. Filled where
// it is made, a row of printable ASCII in a few word operations.
struct DrawnScreen {
  const ScreenModel* back;
  const CellGlyphs* glyphs;
  std::array<Columns, kScreenRows> written, glyphed;
  std::array<std::array<uint8_t, kScreenColumns + 1>, kScreenRows> more_before;
};

DrawnScreen MakeDrawnScreen(const ScreenModel& back, const CellGlyphs& glyphs);

// The glyph bytes of `back`'s cells [from, to) of `row`: of all of them,
// and of those that are not blank.
int CellBytes(const DrawnScreen& screen, int row, int from, int to);
int WrittenBytes(const DrawnScreen& screen, int row, int from, int to);
// Appends them, each run of printable ASCII in one piece.
void AppendCells(const DrawnScreen& screen, int row, int from, int to, std::string& out);

enum class MoveWay : uint8_t {
  kPosition,
  kRowStartAndCells,
  kStay,
  kReturn,
  kColumn,
  kBackspaces,
  kCellsAgain,
  kReturnAndCells
};

struct CursorMove {
  MoveWay way;
  int cost;
  int along_row;  // where cells are sent again: the row the move starts or ends on
};

// The cheapest way from `from` to the cell `to`; of ways that cost the
// same, the first in MoveWay's order.
CursorMove CheapestMove(const DrawnScreen& screen, Place from, Place to);

// Appends the bytes of `move` from `from` to `to`.
void AppendMove(const DrawnScreen& screen, const CursorMove& move, Place from, Place to,
                std::string& out);

#endif  // VELMORA_CONSOLE_TERMINAL_CURSOR_MOVES_H_
