/*
 * Prices the ways of taking the cursor from one place to another, in bytes, and writes the one
 * chosen. BeginDrawnScreen comes first: it ties a DrawnScreen to a screen and to a glyph table,
 * such as GlyphsIn gives. CheapestMove then compares costs, taking those of cells sent again from
 * CellBytes, which may keep a row's running sums in the DrawnScreen. AppendMove turns the result
 * into output and must be given the same two places, since a CursorMove does not hold them.
 */
#include "console/platform/cursor_moves.h"

#include <algorithm>
#include <deque>
#include <utility>

#include "console/platform/cp866.h"

namespace {

// Right for 1..99, the range rows and columns must keep to for the costs to match the bytes
// written.
int Digits(int n) { return n >= 10 ? 2 : 1; }

// "ESC [ row ; column H", "ESC [ row H" for column 1, "ESC [ H" for the
// top left corner.
int PositionCost(Place to) {
  // ESC, [, ; and H are four bytes, so row 5, column 12 costs 4 + 1 + 2 = 7.
  if (to.column != 1) return 4 + Digits(to.row) + Digits(to.column);
  return to.row == 1 ? 3 : 3 + Digits(to.row);
}

void AppendPosition(Place to, std::string& out) {
  out += "\x1b[";  // CUP
  // A row of 1 is still written when a column follows, as PositionCost counts it.
  if (to.row != 1 || to.column != 1) out += std::to_string(to.row);
  if (to.column != 1) (out += ';') += std::to_string(to.column);
  out += 'H';
}

void AppendAlong(const DrawnScreen& screen, MoveWay way, int row, int from, int to,
                 std::string& out) {
  switch (way) {
    case MoveWay::kReturn: out += '\r'; break;
    case MoveWay::kColumn: (out += "\x1b[") += std::to_string(to) + "G"; break;  // CHA
    case MoveWay::kBackspaces: out.append(static_cast<size_t>(from - to), '\b'); break;
    case MoveWay::kCellsAgain: AppendCells(screen, row, from, to, out); break;
    case MoveWay::kReturnAndCells:
      out += '\r';
      AppendCells(screen, row, 1, to, out);
      break;
    default: break;
  }
}

// Index c of a sum covers columns 1..c and index 0 is zero, so the cells [3, 6) are index 5 less
// index 2.
void SumRow(DrawnScreen& screen, int row) {
  auto& all = screen.bytes_before[row - 1];
  auto& written = screen.written_before[row - 1];
  const auto& cells = screen.back->cells[row - 1];
  all[0] = written[0] = 0;
  for (int column = 0; column < kScreenColumns; ++column) {
    uint8_t cell = cells[column];
    int size = screen.glyphs->sizes[cell];
    all[column + 1] = static_cast<uint16_t>(all[column] + size);
    written[column + 1] = static_cast<uint16_t>(written[column] + (cell == ' ' ? 0 : size));
  }
  screen.summed[row - 1] = true;
}

}  // namespace

const CellGlyphs& GlyphsIn(const TerminalEncoding& encoding) {
  // References into a deque stay good as it grows.
  static std::deque<std::pair<const TerminalEncoding*, CellGlyphs>> known;
  // An encoding is recognised by its address, so it must stay there while its table is in use.
  for (const auto& [of, glyphs] : known) {
    if (of == &encoding) return glyphs;
  }
  CellGlyphs& glyphs = known.emplace_back(&encoding, CellGlyphs{}).second;
  for (int byte = 0; byte < 256; ++byte) {
    std::string text;
    size_t size = encoding.append(text, Cp866Glyph(static_cast<uint8_t>(byte)));
    std::copy_n(text.begin(), size, glyphs.bytes[byte].begin());
    glyphs.sizes[byte] = static_cast<uint8_t>(size);
  }
  return glyphs;
}

void BeginDrawnScreen(DrawnScreen& screen, const ScreenModel& back, const CellGlyphs& glyphs) {
  screen.back = &back;
  screen.glyphs = &glyphs;
  // The old sums stay in place; clearing the flags is what makes SumRow work them out again. If
  // the cells of the screen change, this has to be done anew.
  screen.summed.fill(false);
}

int CellBytes(DrawnScreen& screen, int row, int from, int to) {
  // A few cells cost less to count than a row to sum.
  if (to - from <= 16 && !screen.summed[row - 1]) {
    const auto& cells = screen.back->cells[row - 1];
    int bytes = 0;
    for (int column = from; column < to; ++column) bytes += screen.glyphs->sizes[cells[column - 1]];
    return bytes;
  }
  if (!screen.summed[row - 1]) SumRow(screen, row);
  const auto& before = screen.bytes_before[row - 1];
  return before[to - 1] - before[from - 1];
}

int WrittenBytes(DrawnScreen& screen, int row, int from, int to) {
  if (!screen.summed[row - 1]) SumRow(screen, row);
  const auto& before = screen.written_before[row - 1];
  return before[to - 1] - before[from - 1];
}

void AppendCells(const DrawnScreen& screen, int row, int from, int to, std::string& out) {
  const auto& cells = screen.back->cells[row - 1];
  std::array<char, size_t{4} * kScreenColumns> bytes;
  size_t size = 0;
  for (int column = from; column < to; ++column) {
    const CellGlyphs& glyphs = *screen.glyphs;
    uint8_t cell = cells[column - 1];
    // Four bytes are copied whatever the glyph's size, and the next cell overwrites the surplus.
    // The last cell starts at 4 * (kScreenColumns - 1) at most, which leaves room for its four.
    std::copy_n(glyphs.bytes[cell].begin(), 4, bytes.begin() + static_cast<std::ptrdiff_t>(size));
    size += glyphs.sizes[cell];
  }
  out.append(bytes.data(), size);
}

CursorMove CheapestMove(DrawnScreen& screen, Place from, Place to) {
  bool known = from.column != kRowEnd;
  int column_cost = 3 + Digits(to.column);
  // On along the row, only CHA and the cells sent again can be cheapest:
  // every other way costs more than CHA there.
  if (from.row == to.row && known && from.column < to.column) {
    int cells = CellBytes(screen, to.row, from.column, to.column);
    // A tie goes to CHA: with one-byte glyphs, column 5 to 8 is three cells against four bytes of
    // CHA, but 5 to 9 is four against four.
    return cells < column_cost ? CursorMove{MoveWay::kCellsAgain, cells, to.row}
                               : CursorMove{MoveWay::kColumn, column_cost, to.row};
  }
  CursorMove best{MoveWay::kPosition, PositionCost(to), to.row};
  auto consider = [&](MoveWay way, int cost, int along_row) {
    // Strictly less, so a tie keeps the way considered earlier.
    if (cost < best.cost) best = {way, cost, along_row};
  };
  int row_start = to.row == 1 ? 3 : 3 + Digits(to.row);
  // At a byte or more per cell, this is the least the way can cost, so the cells are counted only
  // where it could win. On row 5 that is column 2: 4 + 1 against 6 for the full CUP.
  if (to.column > 1 && row_start + to.column - 1 < best.cost) {
    consider(MoveWay::kRowStartAndCells, row_start + CellBytes(screen, to.row, 1, to.column),
             to.row);
  }
  int down = to.row - from.row;
  // Going up leaves only the two CUP ways. Going down, the LFs alone cost a byte a row, so once
  // they reach the best cost nothing below can beat it.
  if (down < 0 || down >= best.cost) return best;
  // When both places are the same cell this costs 0, and AppendMove then adds nothing.
  if (known && from.column == to.column) consider(MoveWay::kStay, down, to.row);
  if (to.column == 1) consider(MoveWay::kReturn, down + 1, to.row);
  consider(MoveWay::kColumn, down + column_cost, to.row);
  if (known && from.column > to.column) {
    consider(MoveWay::kBackspaces, down + from.column - to.column, to.row);
  }
  // The cells sent again: those of the row the move ends on, or, going
  // down, those of the row it starts on.
  for (int row : {to.row, from.row}) {
    if (known && from.column < to.column && down + to.column - from.column < best.cost) {
      consider(MoveWay::kCellsAgain, down + CellBytes(screen, row, from.column, to.column), row);
    }
    if (down + to.column < best.cost) {
      consider(MoveWay::kReturnAndCells, down + 1 + CellBytes(screen, row, 1, to.column), row);
    }
    // On a single row the second pass would price the same cells again.
    if (down == 0) break;
  }
  return best;
}

void AppendMove(const DrawnScreen& screen, const CursorMove& move, Place from, Place to,
                std::string& out) {
  if (move.way == MoveWay::kPosition || move.way == MoveWay::kRowStartAndCells) {
    bool cells = move.way == MoveWay::kRowStartAndCells;
    AppendPosition(cells ? Place{to.row, 1} : to, out);
    if (cells) AppendCells(screen, to.row, 1, to.column, out);
    return;
  }
  // LF keeps the column, so the move along the row is made before the LFs
  // or after them; a CR first, as line ends are written.
  bool along_first = move.along_row == from.row || move.way == MoveWay::kReturn;
  if (along_first) AppendAlong(screen, move.way, from.row, from.column, to.column, out);
  // Not negative for a move from CheapestMove: going up, it returns one of the CUP ways, which are
  // handled above.
  out.append(static_cast<size_t>(to.row - from.row), '\n');
  if (!along_first) AppendAlong(screen, move.way, to.row, from.column, to.column, out);
}
