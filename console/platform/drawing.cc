/*
 * Works out which cells a drawing still has to write, the least they can cost, and the cheapest
 * cursor moves between them, all in bytes. PrepareDrawing must run first: it compares the two
 * screens and drops the sums of an earlier drawing. NextWrong and RunEnd then find the cells to
 * write, LeastToSend bounds what is left, and Move prices or writes a move. Further sums are
 * filled in on first use through mutable members, so even a const Drawing changes, and both
 * screens must stay as they are until the next PrepareDrawing.
 */
#include "console/platform/drawing.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <utility>

#include "console/platform/cp866.h"

namespace {

int Digits(int n) { return n >= 10 ? 2 : 1; }

bool Changed(const Drawing& d, Place p) {
  return Wanted(d, p) != d.shown->cells[p.row - 1][p.column - 1];
}

// Index c covers columns 1..c, so the cells from column c on are the last entry less entry c - 1.
const Drawing::RowSums& SumsOf(const Drawing& d, int row) {
  Drawing::RowSums& sums = d.sums[row - 1];
  if (d.summed[row - 1]) return sums;
  d.summed[row - 1] = true;
  sums.written[0] = sums.changed[0] = sums.blanked[0] = 0;
  for (int column = 1; column <= kScreenColumns; ++column) {
    uint8_t wanted = Wanted(d, {row, column});
    int size = d.glyphs->sizes[wanted];
    bool written = wanted != ' ';
    bool changed = Changed(d, {row, column});
    sums.written[column] = static_cast<uint16_t>(sums.written[column - 1] + (written ? size : 0));
    // Cells that must become blank are left out here and counted in blanked, since one erase can
    // stand for many of them.
    sums.changed[column] =
        static_cast<uint16_t>(sums.changed[column - 1] + (written && changed ? size : 0));
    sums.blanked[column] = static_cast<uint8_t>(sums.blanked[column - 1] + (!written && changed));
  }
  return sums;
}

// The back screen's rows as an erase leaves them to be written: most are
// blank, and a blank row costs one comparison.
void SumWritten(const Drawing& d) {
  static const std::array<uint8_t, kScreenColumns> kBlankRow = [] {
    std::array<uint8_t, kScreenColumns> blank;
    blank.fill(' ');
    return blank;
  }();
  d.written_summed = true;
  d.written_below[kScreenRows] = 0;
  // Bottom up, since a row's total builds on the one below it. Entry row - 1 takes in this row, so
  // entry 0 is the whole screen.
  for (int row = kScreenRows; row >= 1; --row) {
    const auto& cells = d.back->cells[row - 1];
    int written = 0;
    uint8_t first = kRowEnd;
    for (int column = kScreenColumns; cells != kBlankRow && column >= 1; --column) {
      if (cells[column - 1] == ' ') continue;
      written += d.glyphs->sizes[cells[column - 1]];
      first = static_cast<uint8_t>(column);
    }
    d.first_written[row - 1] = first;
    d.written_below[row - 1] = d.written_below[row] + written;
  }
}

int WrittenBelow(const Drawing& d, int row) {
  if (!d.written_summed) SumWritten(d);
  return d.written_below[row];
}

uint8_t FirstWritten(const Drawing& d, int row) {
  if (!d.written_summed) SumWritten(d);
  return d.first_written[row - 1];
}

// Whether the cell at `p` shows wrong once `erased` was done on `row`.
bool Wrong(const Drawing& d, Place p, int row, Erased erased) {
  // An erased cell is held against a blank instead of what was shown: a letter that was right
  // turns wrong, and a cell that should be blank turns right. After kRestOfScreen the position is
  // not checked, so the cell must lie at or after the erase.
  bool blank = erased == kRestOfScreen || (erased == kRestOfRow && p.row == row);
  return blank ? Wanted(d, p) != ' ' : Changed(d, p);
}

}  // namespace

uint8_t Wanted(const Drawing& d, Place p) { return d.back->cells[p.row - 1][p.column - 1]; }

const CellGlyphs& GlyphsIn(const TerminalEncoding& encoding) {
  // References into a deque stay good as it grows.
  static std::deque<std::pair<const TerminalEncoding*, CellGlyphs>> known;
  for (const auto& [of, glyphs] : known) {
    if (of == &encoding) return glyphs;
  }
  CellGlyphs& glyphs = known.emplace_back(&encoding, CellGlyphs{}).second;
  for (int byte = 0; byte < 256; ++byte) {
    std::string text;
    size_t size = encoding.append(text, Cp866Glyph(static_cast<uint8_t>(byte)));
    // An entry has room for four bytes, so no glyph may be longer.
    std::copy_n(text.begin(), size, glyphs.bytes[byte].begin());
    glyphs.sizes[byte] = static_cast<uint8_t>(size);
  }
  return glyphs;
}

void PrepareDrawing(Drawing& d, const ScreenModel& shown, const ScreenModel& back,
                    const TerminalEncoding& encoding) {
  d.shown = &shown;
  d.back = &back;
  d.glyphs = &GlyphsIn(encoding);
  d.summed.fill(false);
  d.written_summed = false;
  d.changed_below[kScreenRows] = d.blanked_below[kScreenRows] = 0;
  for (int row = kScreenRows; row >= 1; --row) {
    uint8_t first_changed = kRowEnd;
    uint8_t last_blanked = 0;
    int changed = 0;
    int blanked = 0;
    // A row that matches skips the cell loop and keeps kRowEnd and 0 as its marks.
    d.differs[row - 1] = back.cells[row - 1] != shown.cells[row - 1];
    for (int column = 1; d.differs[row - 1] && column <= kScreenColumns; ++column) {
      if (!Changed(d, {row, column})) continue;
      uint8_t wanted = Wanted(d, {row, column});
      if (first_changed == kRowEnd) first_changed = static_cast<uint8_t>(column);
      if (wanted == ' ') {
        last_blanked = static_cast<uint8_t>(column);
        ++blanked;
      } else {
        changed += d.glyphs->sizes[wanted];
      }
    }
    d.first_changed[row - 1] = first_changed;
    d.last_blanked[row - 1] = last_blanked;
    // Entry row - 1 includes this row: if only row 3 differs, by 5 bytes, entry 2 is 5 and entry 3
    // is 0.
    d.changed_below[row - 1] = d.changed_below[row] + changed;
    d.blanked_below[row - 1] = d.blanked_below[row] + blanked;
  }
}

Place NextWrong(const Drawing& d, Place from, Erased erased) {
  // A place past the last row gets the same end mark as a search that finds nothing.
  if (from.row > kScreenRows) return {kScreenRows, kRowEnd};
  for (int column = from.column; column <= kScreenColumns; ++column) {
    if (Wrong(d, {from.row, column}, from.row, erased)) return {from.row, column};
  }
  for (int row = from.row + 1; row <= kScreenRows; ++row) {
    // Erasing the rest of a row does not reach the rows below, so they are still judged by what
    // differs. After an erase of the screen, whatever is not blank has to be written again.
    int first = erased == kRestOfScreen ? FirstWritten(d, row) : d.first_changed[row - 1];
    if (first != kRowEnd) return {row, first};
  }
  return {kScreenRows, kRowEnd};
}

// Gives back the starting column, an empty run, if that cell is right already. The start must be a
// cell, not kRowEnd, as its wanted byte is read first. With wrong cells 3..5 wanted as A, B and
// blank, the run from 3 ends at 5.
int RunEnd(const Drawing& d, Place from, Erased erased) {
  bool blank = Wanted(d, from) == ' ';
  int column = from.column;
  while (column <= kScreenColumns && Wrong(d, {from.row, column}, from.row, erased) &&
         (Wanted(d, {from.row, column}) == ' ') == blank) {
    ++column;
  }
  return column;
}

int LeastToSend(const Drawing& d, Place from, Erased erased) {
  if (erased == kRestOfScreen) {
    // At kRowEnd this is kScreenColumns, so the row itself adds 0 and just the rows below count.
    int column = std::min(from.column, kScreenColumns + 1) - 1;
    const auto& written = SumsOf(d, from.row).written;
    return written[kScreenColumns] - written[column] + WrittenBelow(d, from.row);
  }
  int rest_of_row = 0;
  int blanks = d.blanked_below[from.row];
  // A row that matches and has nothing erased would add 0, so its sums are not built.
  if (from.column <= kScreenColumns && (erased != kNothing || d.differs[from.row - 1])) {
    const Drawing::RowSums& sums = SumsOf(d, from.row);
    const auto& on_row = erased == kNothing ? sums.changed : sums.written;
    rest_of_row = on_row[kScreenColumns] - on_row[from.column - 1];
    if (erased == kNothing) blanks += sums.blanked[kScreenColumns] - sums.blanked[from.column - 1];
  }
  // One erase may clear all the blanks at once, so they add three bytes at most: 10 bytes of
  // glyphs with 7 blanks give 13, with 2 blanks 12. Cursor moves are not counted, so this stays a
  // lower bound.
  return rest_of_row + d.changed_below[from.row] + std::min(blanks, kEraseCost);
}

int Resend(const Drawing& d, int row, int from, int to, int limit) {
  int bytes = 0;
  // Stops at the first sum over the limit: with a limit of 6, ten one-byte cells give 7. Move
  // passes its best cost so far, so a sum cut short cannot win there.
  for (int column = from; column < to && bytes <= limit; ++column) {
    bytes += d.glyphs->sizes[Wanted(d, {row, column})];
  }
  return bytes;
}

void AppendCells(const Drawing& d, int row, int from, int to, std::string& out) {
  for (int column = from; column < to; ++column) {
    uint8_t byte = Wanted(d, {row, column});
    out.append(d.glyphs->bytes[byte].data(), d.glyphs->sizes[byte]);
  }
}

int Move(const Drawing& d, Place from, Place to, std::string* out) {
  if (from.row == to.row && from.column == to.column) return 0;
  enum Way { kCup, kCupResend, kStay, kCr, kCrResend, kColumn, kBack, kResend };
  // CUP, with the row and the column left out where they are 1.
  int cup_row = to.row == 1 ? 0 : Digits(to.row);
  Way best = kCup;
  int cost = to.column == 1 ? 3 + cup_row : 4 + Digits(to.row) + Digits(to.column);
  int along = to.row;  // the row where the move along a row is made
  auto consider = [&](int candidate, Way way, int row) {
    if (candidate < cost) {
      cost = candidate;
      best = way;
      along = row;
    }
  };
  // For column 1 no cells are sent again, and the tie leaves kCup in place.
  consider(3 + cup_row + Resend(d, to.row, 1, to.column, cost), kCupResend, to.row);
  int down = to.row - from.row;
  bool known = from.column != kRowEnd;
  if (down >= 0) {
    if (known && from.column == to.column) consider(down, kStay, to.row);
    if (to.column == 1) consider(down + 1, kCr, to.row);
    consider(down + 3 + Digits(to.column), kColumn, to.row);
    if (known && from.column > to.column) consider(down + from.column - to.column, kBack, to.row);
    // From row 3, column 10 to row 5, column 12 with one-byte glyphs, CUP costs 7 and CHA 2 + 3 +
    // 2 = 7, but two LFs and two cells cost 4. The three rows tie, so the first, row 3, is kept.
    for (int row = from.row; row <= to.row; ++row) {
      consider(down + 1 + Resend(d, row, 1, to.column, cost), kCrResend, row);
      if (known && from.column < to.column) {
        consider(down + Resend(d, row, from.column, to.column, cost), kResend, row);
      }
    }
  }
  // Pricing and writing share one choice, so a move priced with a null pointer is the one appended
  // later for the same places.
  if (out == nullptr) return cost;
  // Output is raw: LF moves straight down and keeps the column.
  auto lf = [&](int rows) { out->append(static_cast<size_t>(rows), '\n'); };
  switch (best) {
    case kCup:
    case kCupResend:
      *out += "\x1b[";
      // The row can be dropped only when it is 1 and no column follows; after kCupResend's CUP
      // none does.
      if (to.row != 1 || (best == kCup && to.column != 1)) *out += std::to_string(to.row);
      if (best == kCup && to.column != 1) *out += ";" + std::to_string(to.column);
      *out += "H";
      if (best == kCupResend) AppendCells(d, to.row, 1, to.column, *out);
      break;
    case kStay: lf(down); break;
    case kCr:
      *out += '\r';  // the usual CR LF order
      lf(down);
      break;
    case kColumn:
      lf(down);
      *out += "\x1b[" + std::to_string(to.column) + "G";  // CHA
      break;
    case kBack:
      lf(down);
      out->append(static_cast<size_t>(from.column - to.column), '\b');
      break;
    case kCrResend:
    case kResend:
      // The LFs are split around the cells: to send them on row 4 of a move from row 3 to 5, one
      // goes before and one after.
      lf(along - from.row);
      if (best == kCrResend) *out += '\r';
      AppendCells(d, along, best == kCrResend ? 1 : from.column, to.column, *out);
      lf(to.row - along);
      break;
  }
  return cost;
}
