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

// One drawing of `back` over what the terminal shows, `shown`.
struct Drawing {
  const ScreenModel* shown;
  const ScreenModel* back;
  // For each row, counted from 0, and each column c: the glyph bytes of the
  // row's cells before c, of those among them that are not blank, and of
  // those that are not blank and differ.
  using RowSums = std::array<std::array<uint16_t, kScreenColumns + 1>, kScreenRows>;
  RowSums glyph_sum, written_sum, changed_sum;
  // first_changed[row - 1], first_written[row - 1]: the row's first cell
  // that differs, and its first that is not blank (kRowEnd: none).
  std::array<uint8_t, kScreenRows> first_changed, first_written;
  // changed_below[row], written_below[row]: of the rows below `row`, the
  // glyph bytes of the cells that differ and are not blank, and of all that
  // are not blank.
  std::array<int, kScreenRows + 1> changed_below, written_below;
};

uint8_t Wanted(const Drawing& d, Place p) { return d.back->cells[p.row - 1][p.column - 1]; }

bool Changed(const Drawing& d, Place p) {
  return Wanted(d, p) != d.shown->cells[p.row - 1][p.column - 1];
}

void PrepareDrawing(Drawing& d, const ScreenModel& shown, const ScreenModel& back) {
  d.shown = &shown;
  d.back = &back;
  d.changed_below[kScreenRows] = d.written_below[kScreenRows] = 0;
  for (int row = kScreenRows; row >= 1; --row) {
    uint8_t first_changed = kRowEnd;
    uint8_t first_written = kRowEnd;
    auto& glyphs = d.glyph_sum[row - 1];
    auto& written = d.written_sum[row - 1];
    auto& changed = d.changed_sum[row - 1];
    glyphs[0] = written[0] = changed[0] = 0;
    for (int column = 1; column <= kScreenColumns; ++column) {
      uint8_t wanted = Wanted(d, {row, column});
      int size = kGlyphSizes[wanted];
      bool is_changed = Changed(d, {row, column});
      bool is_written = wanted != ' ';
      glyphs[column] = static_cast<uint16_t>(glyphs[column - 1] + size);
      written[column] = static_cast<uint16_t>(written[column - 1] + (is_written ? size : 0));
      changed[column] =
          static_cast<uint16_t>(changed[column - 1] + (is_written && is_changed ? size : 0));
      if (is_changed && first_changed == kRowEnd) first_changed = static_cast<uint8_t>(column);
      if (is_written && first_written == kRowEnd) first_written = static_cast<uint8_t>(column);
    }
    d.first_changed[row - 1] = first_changed;
    d.first_written[row - 1] = first_written;
    d.changed_below[row - 1] = d.changed_below[row] + changed[kScreenColumns];
    d.written_below[row - 1] = d.written_below[row] + written[kScreenColumns];
  }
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
    int first = erased == kRestOfScreen ? d.first_written[row - 1] : d.first_changed[row - 1];
    if (first != kRowEnd) return {row, first};
  }
  return {kScreenRows, kRowEnd};
}

// The least that a drawing from `from` on, with `erased` done there, still
// has to send: the glyph of every cell that shows wrong and is not blank.
int LeastToSend(const Drawing& d, Place from, Erased erased) {
  int row = from.row - 1;
  int column = std::min(from.column, kScreenColumns + 1) - 1;
  const auto& on_row = erased == kNothing ? d.changed_sum[row] : d.written_sum[row];
  int rest_of_row = on_row[kScreenColumns] - on_row[column];
  return rest_of_row + (erased == kRestOfScreen ? d.written_below : d.changed_below)[from.row];
}

// Sending the cells `from`..`to` - 1 of a row again, as the back screen
// has them.
int Resend(const Drawing& d, int row, int from, int to, std::string* out) {
  if (out != nullptr) {
    for (int column = from; column < to; ++column) AppendGlyphUtf8(*out, Wanted(d, {row, column}));
  }
  return d.glyph_sum[row - 1][to - 1] - d.glyph_sum[row - 1][from - 1];
}

// The cheapest move along a row; its cost, and its bytes when `out` is
// given.
int MoveOnRow(const Drawing& d, int row, int from, int to, std::string* out) {
  if (from == to) return 0;
  enum Way { kCr, kCrResend, kColumn, kBack, kResend } best = kColumn;
  int cost = 3 + Digits(to);
  auto consider = [&](int candidate, Way way) {
    if (candidate < cost) {
      cost = candidate;
      best = way;
    }
  };
  if (to == 1) consider(1, kCr);
  consider(1 + Resend(d, row, 1, to, nullptr), kCrResend);
  if (from != kRowEnd && from > to) consider(from - to, kBack);
  if (from != kRowEnd && from < to) consider(Resend(d, row, from, to, nullptr), kResend);
  if (out == nullptr) return cost;
  switch (best) {
    case kCr: *out += '\r'; break;
    case kCrResend:
      *out += '\r';
      Resend(d, row, 1, to, out);
      break;
    case kColumn: *out += "\x1b[" + std::to_string(to) + "G"; break;  // CHA
    case kBack: out->append(static_cast<size_t>(from - to), '\b'); break;
    case kResend: Resend(d, row, from, to, out); break;
  }
  return cost;
}

// The cheapest move of the cursor; the cells it passes over on the way are
// right already, so sending them again keeps them so.
int Move(const Drawing& d, Place from, Place to, std::string* out) {
  // CUP, with the row and the column left out where they are 1; or CUP to
  // the row's start and the cells up to the column sent again.
  int cup = to.row == 1 && to.column == 1 ? 3
            : to.column == 1              ? 3 + Digits(to.row)
                                          : 4 + Digits(to.row) + Digits(to.column);
  int cup_resend =
      (to.row == 1 ? 3 : 3 + Digits(to.row)) + Resend(d, to.row, 1, to.column, nullptr);
  int down = to.row - from.row;
  int stepped = std::numeric_limits<int>::max();
  if (down >= 0) stepped = down + MoveOnRow(d, to.row, from.column, to.column, nullptr);
  if (out == nullptr) return std::min({cup, cup_resend, stepped});
  if (cup <= stepped || cup_resend <= stepped) {
    bool resend = cup_resend < cup;
    int column = resend ? 1 : to.column;
    *out += "\x1b[";
    if (to.row != 1 || column != 1) *out += std::to_string(to.row);
    if (column != 1) *out += ";" + std::to_string(column);
    *out += "H";
    if (resend) Resend(d, to.row, 1, to.column, out);
    return std::min(cup, cup_resend);
  }
  // Output is raw: LF moves straight down and keeps the column.
  std::string on_row;
  MoveOnRow(d, to.row, from.column, to.column, &on_row);
  if (!on_row.empty() && on_row[0] == '\r') {  // the usual CR LF order
    *out += '\r';
    on_row.erase(0, 1);
  }
  out->append(static_cast<size_t>(down), '\n');
  *out += on_row;
  return stepped;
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
// of that cell's row, the column that LF keeps, or where the cursor is to
// end. `from` comes before each of them, unless it is where the cursor stood
// at the start (`settled` -1), where every cell up to `wrong` is right.
void GoOn(const Drawing& d, Place from, int settled, Place wrong, Erased erased, int cost,
          Step step) {
  Place cursor{d.back->row, d.back->column};
  for (Place land : {Place{wrong.row, 1}, Place{wrong.row, from.column}, cursor, wrong}) {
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

// The cheapest drawing from what Begin set up; gives the settled state it
// ends with.
int Search(const Drawing& d) {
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
        Reach(d, {0, state.cost + kGlyphSizes[Wanted(d, at)], state.order + 1, index, state.erased,
                  kWrite});
      }
      if (state.erased == kNothing) {
        Reach(d, {0, state.cost + kEraseCost, state.order, index, kRestOfRow, kEraseRowStep});
      }
      if (state.erased != kRestOfScreen) {
        Reach(d, {0, state.cost + kEraseCost, state.order, index, kRestOfScreen, kEraseBelowStep});
      }
      if (at_wrong) continue;
    }
    if (wrong.column == kRowEnd) {  // nothing left wrong: the cursor goes in place
      Reach(d, {0, state.cost + Move(d, at, cursor, nullptr), Order(cursor), index, kNothing,
                kFinish});
    } else {
      GoOn(d, at, index, wrong, state.erased, state.cost, kMove);
    }
  }
  return -1;  // never: every state leads on to a finished drawing
}

// Appends the bytes of the drawing that ends with the settled state `last`.
void AppendFound(const Drawing& d, Place start, int last, std::string& out) {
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
      case kWrite: AppendGlyphUtf8(out, Wanted(d, at)); break;
      case kEraseRowStep: out += kEraseRow; break;
      case kEraseBelowStep: out += kEraseBelow; break;
      case kFinish: break;
    }
    at = PlaceOfOrder(state.order);
  }
  Move(d, at, {d.back->row, d.back->column}, &out);
}

}  // namespace

std::string RenderDiff(TerminalPicture& front, const ScreenModel& back) {
  Place start{front.shown.row, front.shown.column};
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
    // Erasing the whole screen first pays when little of it stays.
    Begin(d, start, kNothing, 0, kStart);
    Begin(d, start, kRestOfScreen, sizeof kEraseScreen - 1, kErasedFirst);
  }
  AppendFound(d, start, Search(d), out);
  front.known = true;
  front.shown.cells = back.cells;
  front.shown.column = back.column;
  front.shown.row = back.row;
  return out;
}
