#include "console/terminal/cursor_moves.h"

#include <algorithm>
#include <cstring>

namespace {

int Digits(int n) { return n >= 10 ? 2 : 1; }

// "ESC [ row ; column H", "ESC [ row H" for column 1, "ESC [ H" for the
// top left corner.
int PositionCost(Place to) {
  if (to.column != 1) return 4 + Digits(to.row) + Digits(to.column);
  return to.row == 1 ? 3 : 3 + Digits(to.row);
}

// A row or column number, 1 to 80, in decimal.
void AppendNumber(int n, std::string& out) {
  if (n >= 10) out += static_cast<char>('0' + n / 10);
  out += static_cast<char>('0' + n % 10);
}

void AppendPosition(Place to, std::string& out) {
  out += "\x1b[";  // CUP
  if (to.row != 1 || to.column != 1) AppendNumber(to.row, out);
  if (to.column != 1) {
    out += ';';
    AppendNumber(to.column, out);
  }
  out += 'H';
}

void AppendAlong(const DrawnScreen& screen, MoveWay way, int row, int from, int to,
                 std::string& out) {
  switch (way) {
    case MoveWay::kReturn: out += '\r'; break;
    case MoveWay::kColumn:
      out += "\x1b[";  // CHA
      AppendNumber(to, out);
      out += 'G';
      break;
    case MoveWay::kBackspaces: out.append(static_cast<size_t>(from - to), '\b'); break;
    case MoveWay::kCellsAgain: AppendCells(screen, row, from, to, out); break;
    case MoveWay::kReturnAndCells:
      out += '\r';
      AppendCells(screen, row, 1, to, out);
      break;
    default: break;
  }
}

}  // namespace

DrawnScreen MakeDrawnScreen(const ScreenModel& back, const CellGlyphs& glyphs) {
  constexpr RowCells kBlankRow = [] {
    RowCells blank{};
    blank.fill(' ');
    return blank;
  }();
  DrawnScreen screen{&back, &glyphs, {}, {}, {}};
  for (int row = 0; row < kScreenRows; ++row) {
    const RowCells& cells = back.cells[row];
    if (cells == kBlankRow) continue;
    screen.written[row] = DifferingColumns(cells, kBlankRow);
    screen.glyphed[row] = UnprintableColumns(cells);
    if (screen.glyphed[row].Empty()) continue;
    // The bytes over one a cell change only after a glyphed cell.
    auto& more = screen.more_before[row];
    Columns glyphed = screen.glyphed[row];
    for (int column = glyphed.First(), next; column != 0; column = next) {
      next = glyphed.First(column + 1);
      auto extra = static_cast<uint8_t>(more[column - 1] + glyphs.sizes[cells[column - 1]] - 1);
      std::fill(more.begin() + column, next == 0 ? more.end() : more.begin() + next, extra);
    }
  }
  return screen;
}

int CellBytes(const DrawnScreen& screen, int row, int from, int to) {
  const auto& more = screen.more_before[row - 1];
  return to - from + more[to - 1] - more[from - 1];
}

int WrittenBytes(const DrawnScreen& screen, int row, int from, int to) {
  return CellBytes(screen, row, from, to) -
         (~screen.written[row - 1] & Columns::Between(from, to)).Count();  // blanks, 1 byte each
}

void AppendCells(const DrawnScreen& screen, int row, int from, int to, std::string& out) {
  const auto* cells = reinterpret_cast<const char*>(screen.back->cells[row - 1].data());
  size_t at = out.size();
  auto size = static_cast<size_t>(CellBytes(screen, row, from, to));
  out.resize(at + size + 3);  // room to copy the last glyph's 4 bytes whole
  char* put = out.data() + at;
  Columns glyphed = screen.glyphed[row - 1] & Columns::Between(from, to);
  int plain_from = from;
  for (int column = glyphed.First(); column != 0; column = glyphed.First(column + 1)) {
    std::memcpy(put, cells + plain_from - 1, static_cast<size_t>(column - plain_from));
    put += column - plain_from;
    auto cell = static_cast<uint8_t>(cells[column - 1]);
    std::memcpy(put, screen.glyphs->bytes[cell].data(), 4);
    put += screen.glyphs->sizes[cell];
    plain_from = column + 1;
  }
  std::memcpy(put, cells + plain_from - 1, static_cast<size_t>(to - plain_from));
  out.resize(at + size);
}

CursorMove CheapestMove(const DrawnScreen& screen, Place from, Place to) {
  bool known = from.column != kRowEnd;
  int column_cost = 3 + Digits(to.column);
  // On along the row, only CHA and the cells sent again can be cheapest:
  // every other way costs more than CHA there.
  if (from.row == to.row && known && from.column < to.column) {
    int cells = CellBytes(screen, to.row, from.column, to.column);
    return cells < column_cost ? CursorMove{MoveWay::kCellsAgain, cells, to.row}
                               : CursorMove{MoveWay::kColumn, column_cost, to.row};
  }
  CursorMove best{MoveWay::kPosition, PositionCost(to), to.row};
  auto consider = [&](MoveWay way, int cost, int along_row) {
    if (cost < best.cost) best = {way, cost, along_row};
  };
  int row_start = to.row == 1 ? 3 : 3 + Digits(to.row);
  if (to.column > 1 && row_start + to.column - 1 < best.cost) {
    consider(MoveWay::kRowStartAndCells, row_start + CellBytes(screen, to.row, 1, to.column),
             to.row);
  }
  int down = to.row - from.row;
  if (down < 0 || down >= best.cost) return best;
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
  out.append(static_cast<size_t>(to.row - from.row), '\n');
  if (!along_first) AppendAlong(screen, move.way, to.row, from.column, to.column, out);
}
