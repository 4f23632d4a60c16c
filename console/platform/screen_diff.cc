#include "console/platform/screen_diff.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <limits>
#include <vector>

#include "console/platform/cp866.h"

// A drawing sends the wrong cells from the top left to the bottom right.
// Between them the cursor moves by whichever is shortest: a cursor position
// (CUP), a column (CHA), CR, LF, BS, or the cells in between sent again;
// at any place the rest of the row (EL) or of the screen (ED) may be
// erased, and the whole screen may be erased first. The cheapest such
// drawing is a shortest path over "the cursor here, every cell before it
// right, this much erased".
namespace {

// Without autowrap the cursor stays on the last column once it is written,
// but terminals disagree on whether a BS or a cell after that acts from
// there, so past the last cell only a move that sets the column is trusted.
constexpr int kRowEnd = kScreenColumns + 1;

constexpr char kEraseRow[] = "\x1b[K";      // EL: erase to the end of the line
constexpr char kEraseBelow[] = "\x1b[J";    // ED: erase to the end of the screen
constexpr char kEraseScreen[] = "\x1b[2J";  // ED 2: erase the whole screen
constexpr int kEraseCost = 3;
constexpr int kUnbounded = std::numeric_limits<int>::max();

// What a drawing has erased so far: nothing, the rest of the cursor's row,
// or everything from the cursor on.
enum Erased : uint8_t { kNothing, kRestOfRow, kRestOfScreen };

struct Place {
  int row;
  int column;  // 1..kScreenColumns, or kRowEnd
};

// The order in which a drawing passes places; a row's end comes before the
// next row.
int Order(Place p) { return (p.row - 1) * (kScreenColumns + 1) + p.column - 1; }
Place PlaceOfOrder(int order) {
  return {order / (kScreenColumns + 1) + 1, order % (kScreenColumns + 1) + 1};
}

int Digits(int n) { return n >= 10 ? 2 : 1; }

// The bytes of each glyph in UTF-8, what the drawing's costs count.
const std::array<uint8_t, 256> kGlyphSizes = [] {
  std::array<uint8_t, 256> sizes;
  for (int byte = 0; byte < 256; ++byte) {
    std::string glyph;
    AppendGlyphUtf8(glyph, static_cast<uint8_t>(byte));
    sizes[byte] = static_cast<uint8_t>(glyph.size());
  }
  return sizes;
}();

// One drawing of `back` over what the terminal shows, `shown`. What is
// known of each row for the costs is worked out when a drawing first needs
// it: most drawings change a row or two, but may pass over all of them.
struct Drawing {
  const ScreenModel* shown;
  const ScreenModel* back;
  // Of each row, counted from 0, worked out at once: whether it differs,
  // its first cell that differs (kRowEnd: none), its last cell that must
  // become blank (0: none), and the glyph bytes of its cells that differ
  // and are not blank.
  std::array<bool, kScreenRows> differs;
  std::array<uint8_t, kScreenRows> first_changed, last_blanked;
  // changed_below[row]: that sum over the rows below `row`, and
  // blanked_below[row]: whether a row below `row` has a cell to blank.
  std::array<int, kScreenRows + 1> changed_below;
  std::array<bool, kScreenRows + 1> blanked_below;

  // Of each row when first needed: for each column c, the glyph bytes of
  // the row's cells before c that are not blank, and of those that are not
  // blank and differ; and its first cell that is not blank (kRowEnd: none).
  struct RowSums {
    std::array<uint16_t, kScreenColumns + 1> written, changed;
    uint8_t first_written;
  };
  mutable std::array<RowSums, kScreenRows> sums;
  mutable std::array<bool, kScreenRows> summed;
  // written_below[row]: the glyph bytes of the cells not blank below `row`,
  // once `written_summed`.
  mutable std::array<int, kScreenRows + 1> written_below;
  mutable bool written_summed;
};

uint8_t Wanted(const Drawing& d, Place p) { return d.back->cells[p.row - 1][p.column - 1]; }

bool Changed(const Drawing& d, Place p) {
  return Wanted(d, p) != d.shown->cells[p.row - 1][p.column - 1];
}

void PrepareDrawing(Drawing& d, const ScreenModel& shown, const ScreenModel& back) {
  d.shown = &shown;
  d.back = &back;
  d.summed.fill(false);
  d.written_summed = false;
  d.changed_below[kScreenRows] = 0;
  d.blanked_below[kScreenRows] = false;
  for (int row = kScreenRows; row >= 1; --row) {
    uint8_t first_changed = kRowEnd;
    uint8_t last_blanked = 0;
    int changed = 0;
    d.differs[row - 1] = back.cells[row - 1] != shown.cells[row - 1];
    for (int column = 1; d.differs[row - 1] && column <= kScreenColumns; ++column) {
      if (!Changed(d, {row, column})) continue;
      uint8_t wanted = Wanted(d, {row, column});
      if (first_changed == kRowEnd) first_changed = static_cast<uint8_t>(column);
      if (wanted == ' ') last_blanked = static_cast<uint8_t>(column);
      if (wanted != ' ') changed += kGlyphSizes[wanted];
    }
    d.first_changed[row - 1] = first_changed;
    d.last_blanked[row - 1] = last_blanked;
    d.changed_below[row - 1] = d.changed_below[row] + changed;
    d.blanked_below[row - 1] = d.blanked_below[row] || last_blanked != 0;
  }
}

const Drawing::RowSums& SumsOf(const Drawing& d, int row) {
  Drawing::RowSums& sums = d.sums[row - 1];
  if (d.summed[row - 1]) return sums;
  d.summed[row - 1] = true;
  sums.written[0] = sums.changed[0] = 0;
  sums.first_written = kRowEnd;
  for (int column = 1; column <= kScreenColumns; ++column) {
    uint8_t wanted = Wanted(d, {row, column});
    int size = kGlyphSizes[wanted];
    bool written = wanted != ' ';
    sums.written[column] = static_cast<uint16_t>(sums.written[column - 1] + (written ? size : 0));
    sums.changed[column] = static_cast<uint16_t>(
        sums.changed[column - 1] + (written && Changed(d, {row, column}) ? size : 0));
    if (written && sums.first_written == kRowEnd) sums.first_written = static_cast<uint8_t>(column);
  }
  return sums;
}

int WrittenBelow(const Drawing& d, int row) {
  if (!d.written_summed) {
    d.written_summed = true;
    d.written_below[kScreenRows] = 0;
    for (int r = kScreenRows; r >= 1; --r) {
      d.written_below[r - 1] = d.written_below[r] + SumsOf(d, r).written[kScreenColumns];
    }
  }
  return d.written_below[row];
}

// Whether the cell at `p` shows wrong once `erased` was done on `row`.
bool Wrong(const Drawing& d, Place p, int row, Erased erased) {
  bool blank = erased == kRestOfScreen || (erased == kRestOfRow && p.row == row);
  return blank ? Wanted(d, p) != ' ' : Changed(d, p);
}

// The first cell at or after `from` that shows wrong once `erased` was done
// there; {kScreenRows, kRowEnd} when there is none.
Place NextWrong(const Drawing& d, Place from, Erased erased) {
  if (from.row > kScreenRows) return {kScreenRows, kRowEnd};
  for (int column = from.column; column <= kScreenColumns; ++column) {
    if (Wrong(d, {from.row, column}, from.row, erased)) return {from.row, column};
  }
  for (int row = from.row + 1; row <= kScreenRows; ++row) {
    int first = erased == kRestOfScreen ? SumsOf(d, row).first_written : d.first_changed[row - 1];
    if (first != kRowEnd) return {row, first};
  }
  return {kScreenRows, kRowEnd};
}

// The end of the run of wrong cells from `from` on that are all blank or
// all not blank. Such a run is written whole: stopping inside it to erase
// costs the same as erasing at its end, or more.
int RunEnd(const Drawing& d, Place from, Erased erased) {
  bool blank = Wanted(d, from) == ' ';
  int column = from.column;
  while (column <= kScreenColumns && Wrong(d, {from.row, column}, from.row, erased) &&
         (Wanted(d, {from.row, column}) == ' ') == blank) {
    ++column;
  }
  return column;
}

// The least that a drawing from `from` on, with `erased` done there, still
// has to send: the glyph of every cell that shows wrong and is not blank.
int LeastToSend(const Drawing& d, Place from, Erased erased) {
  int column = std::min(from.column, kScreenColumns + 1) - 1;
  int rest_of_row = 0;
  if (erased != kNothing || d.differs[from.row - 1]) {
    const Drawing::RowSums& sums = SumsOf(d, from.row);
    const auto& on_row = erased == kNothing ? sums.changed : sums.written;
    rest_of_row = on_row[kScreenColumns] - on_row[column];
  }
  return rest_of_row +
         (erased == kRestOfScreen ? WrittenBelow(d, from.row) : d.changed_below[from.row]);
}

// The bytes of sending the cells `from`..`to` - 1 of a row again, as the
// back screen has them; more than `limit` once they pass it.
int Resend(const Drawing& d, int row, int from, int to, int limit) {
  int bytes = 0;
  for (int column = from; column < to && bytes <= limit; ++column) {
    bytes += kGlyphSizes[Wanted(d, {row, column})];
  }
  return bytes;
}

void AppendCells(const Drawing& d, int row, int from, int to, std::string& out) {
  for (int column = from; column < to; ++column) AppendGlyphUtf8(out, Wanted(d, {row, column}));
}

// The cheapest move of the cursor, its cost, and its bytes when `out` is
// given. The cells it passes over on the way are right already, so sending
// them again keeps them so. Going down, the move along a row may be made on
// any row on the way: the one whose cells cost least to send again.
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
  consider(3 + cup_row + Resend(d, to.row, 1, to.column, cost), kCupResend, to.row);
  int down = to.row - from.row;
  bool known = from.column != kRowEnd;
  if (down >= 0) {
    if (known && from.column == to.column) consider(down, kStay, to.row);
    if (to.column == 1) consider(down + 1, kCr, to.row);
    consider(down + 3 + Digits(to.column), kColumn, to.row);
    if (known && from.column > to.column) consider(down + from.column - to.column, kBack, to.row);
    for (int row = from.row; row <= to.row; ++row) {
      consider(down + 1 + Resend(d, row, 1, to.column, cost), kCrResend, row);
      if (known && from.column < to.column) {
        consider(down + Resend(d, row, from.column, to.column, cost), kResend, row);
      }
    }
  }
  if (out == nullptr) return cost;
  // Output is raw: LF moves straight down and keeps the column.
  auto lf = [&](int rows) { out->append(static_cast<size_t>(rows), '\n'); };
  switch (best) {
    case kCup:
    case kCupResend:
      *out += "\x1b[";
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
      lf(along - from.row);
      if (best == kCrResend) *out += '\r';
      AppendCells(d, along, best == kCrResend ? 1 : from.column, to.column, *out);
      lf(to.row - along);
      break;
  }
  return cost;
}

// How a state was reached; kErasedFirst is the first move after the whole
// screen was erased.
enum Step : uint8_t { kStart, kErasedFirst, kWrite, kEraseRowStep, kEraseBelowStep, kMove, kFinish };

// A state of the search: the cursor at `order` with every cell before it
// right and `erased` done, reached at `cost` by `step` from the settled
// state `from` (-1: from where the cursor stood). `bound` adds the least
// still to send, so the search settles states cheapest bound first (A*)
// and the first finished drawing it settles is a cheapest one.
struct State {
  int bound;
  int cost;
  int order;
  int from;
  Erased erased;
  Step step;
};

bool Later(const State& a, const State& b) {
  return a.bound != b.bound ? a.bound > b.bound : a.cost < b.cost;
}

// The states of one search: waiting in a heap, and settled in the order
// they were. One search runs at a time.
std::vector<State>& Waiting() {
  static std::vector<State> states;
  return states;
}
std::vector<State>& Settled() {
  static std::vector<State> states;
  return states;
}

void Reach(const Drawing& d, State state) {
  Place at = PlaceOfOrder(state.order);
  state.bound = state.cost;
  if (state.step != kFinish && at.column != kRowEnd) state.bound += LeastToSend(d, at, state.erased);
  Waiting().push_back(state);
  std::push_heap(Waiting().begin(), Waiting().end(), Later);
}

// From `from` on to `wrong`, the next wrong cell: straight there, or to a
// place on the way where an erase or cells sent again may start: the start
// of that cell's row, the column that LF keeps, where the cursor is to end,
// or its column on that row or the row above, from where LF takes it there.
// `from` comes before each of them, unless it is where the cursor stood at
// the start (`settled` -1), where every cell up to `wrong` is right.
void GoOn(const Drawing& d, Place from, int settled, Place wrong, Erased erased, int cost,
          Step step) {
  Place cursor{d.back->row, d.back->column};
  for (Place land : {Place{wrong.row, 1}, Place{wrong.row, from.column}, cursor,
                     Place{wrong.row, cursor.column}, Place{wrong.row - 1, cursor.column}, wrong}) {
    if (land.row < 1) continue;
    int order = Order(land);
    if (land.column == kRowEnd || order > Order(wrong) || (settled >= 0 && order <= Order(from))) {
      continue;
    }
    Erased kept = land.row == from.row || erased == kRestOfScreen ? erased : kNothing;
    Reach(d, {0, cost + Move(d, from, land, nullptr), order, settled, kept, step});
  }
}

// The first steps: from the cursor at `start`, after `paid`, with `erased`
// done from the top left by `step`. When the first wrong cell lies behind
// the cursor, the drawing goes there first; otherwise it starts where the
// cursor is.
void Begin(const Drawing& d, Place start, Erased erased, int paid, Step step) {
  Place first = NextWrong(d, {1, 1}, erased);
  if (Order(first) >= Order(start)) {
    Reach(d, {0, paid, Order(start), -1, erased, step});
  } else {
    GoOn(d, start, -1, first, erased, paid, step);
  }
}

// The cheapest drawing from what Begin set up, with the cursor put in place
// at the end or not; gives the settled state it ends with.
int Search(const Drawing& d, bool place_cursor) {
  constexpr int kPlaces = kScreenRows * (kScreenColumns + 1);
  std::bitset<kPlaces * 3> done;
  std::vector<State>& settled = Settled();
  settled.clear();
  Place cursor{d.back->row, d.back->column};
  while (!Waiting().empty()) {
    std::pop_heap(Waiting().begin(), Waiting().end(), Later);
    State state = Waiting().back();
    Waiting().pop_back();
    if (state.step == kFinish) return state.from;
    size_t key = static_cast<size_t>(state.order * 3 + state.erased);
    if (done.test(key)) continue;
    done.set(key);
    int index = static_cast<int>(settled.size());
    settled.push_back(state);
    Place at = PlaceOfOrder(state.order);
    // Past a row's end, an erase of that row is over.
    Erased beyond = state.erased == kRestOfRow ? kNothing : state.erased;
    Place wrong = at.column == kRowEnd ? NextWrong(d, {at.row + 1, 1}, beyond)
                                       : NextWrong(d, at, state.erased);
    bool at_wrong = Order(wrong) == state.order;
    if (at.column != kRowEnd) {
      if (at_wrong) {
        int end = RunEnd(d, at, state.erased);
        Reach(d, {0, state.cost + Resend(d, at.row, at.column, end, kUnbounded),
                  Order({at.row, end}), index, state.erased, kWrite});
      }
      // An erase pays only where a cell from here on must become blank.
      bool blank_on_row = state.erased == kNothing && d.last_blanked[at.row - 1] >= at.column;
      if (blank_on_row) {
        Reach(d, {0, state.cost + kEraseCost, state.order, index, kRestOfRow, kEraseRowStep});
      }
      if (blank_on_row || (state.erased != kRestOfScreen && d.blanked_below[at.row])) {
        Reach(d, {0, state.cost + kEraseCost, state.order, index, kRestOfScreen, kEraseBelowStep});
      }
      if (at_wrong) continue;
    }
    if (wrong.column == kRowEnd) {  // nothing left wrong: the cursor goes in place
      int move = place_cursor ? Move(d, at, cursor, nullptr) : 0;
      Reach(d, {0, state.cost + move, Order(cursor), index, kNothing, kFinish});
    } else {
      GoOn(d, at, index, wrong, state.erased, state.cost, kMove);
    }
  }
  return -1;  // never: every state leads on to a finished drawing
}

// Appends the bytes of the drawing that ends with the settled state `last`
// and gives where it leaves the cursor.
Place AppendFound(const Drawing& d, Place start, int last, bool place_cursor, std::string& out) {
  const std::vector<State>& settled = Settled();
  std::vector<int> path;
  for (int index = last; index >= 0; index = settled[index].from) path.push_back(index);
  Place at = start;
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    const State& state = settled[*it];
    switch (state.step) {
      case kErasedFirst:
        out += kEraseScreen;
        [[fallthrough]];
      case kStart:
      case kMove: Move(d, at, PlaceOfOrder(state.order), &out); break;
      case kWrite: AppendCells(d, at.row, at.column, PlaceOfOrder(state.order).column, out); break;
      case kEraseRowStep: out += kEraseRow; break;
      case kEraseBelowStep: out += kEraseBelow; break;
      case kFinish: break;
    }
    at = PlaceOfOrder(state.order);
  }
  if (!place_cursor) return at;
  Move(d, at, {d.back->row, d.back->column}, &out);
  return {d.back->row, d.back->column};
}

}  // namespace

std::string RenderDiff(TerminalPicture& front, const ScreenModel& back, bool place_cursor) {
  Place start{front.shown.row, front.past_last_column ? kRowEnd : front.shown.column};
  std::string out;
  Drawing d;
  PrepareDrawing(d, front.shown, back);
  Waiting().clear();
  if (!front.known) {
    out = "\x1b[H";  // cursor home, then the whole screen erased
    out += kEraseScreen;
    start = {1, 1};
    Begin(d, start, kRestOfScreen, 0, kStart);
  } else {
    // Erasing the whole screen first pays when little of it stays, and
    // only where some cell must become blank.
    Begin(d, start, kNothing, 0, kStart);
    if (d.blanked_below[0] || d.last_blanked[0] != 0) {
      Begin(d, start, kRestOfScreen, sizeof kEraseScreen - 1, kErasedFirst);
    }
  }
  Place end = AppendFound(d, start, Search(d, place_cursor), place_cursor, out);
  front.known = true;
  front.shown.cells = back.cells;
  front.past_last_column = end.column == kRowEnd;
  front.shown.column = std::min(end.column, kScreenColumns);
  front.shown.row = end.row;
  return out;
}

std::string RenderStatement(TerminalPicture& front, const ScreenModel& back) {
  return RenderDiff(front, back, !front.known || front.shown.cells != back.cells);
}
