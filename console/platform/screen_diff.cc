#include "console/platform/screen_diff.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <limits>
#include <vector>

#include "console/platform/drawing.h"

// A drawing sends the wrong cells from the top left to the bottom right.
// Between them the cursor moves by whichever is shortest: a cursor position
// (CUP), a column (CHA), CR, LF, BS, or the cells in between sent again;
// at any place the rest of the row (EL) or of the screen (ED) may be
// erased, and the whole screen may be erased first. The cheapest such
// drawing is a shortest path over "the cursor here, every cell before it
// right, this much erased".
namespace {

constexpr char kEraseRow[] = "\x1b[K";      // EL: erase to the end of the line
constexpr char kEraseBelow[] = "\x1b[J";    // ED: erase to the end of the screen
constexpr char kEraseScreen[] = "\x1b[2J";  // ED 2: erase the whole screen
constexpr int kUnbounded = std::numeric_limits<int>::max();

// How a state was reached; kErasedFirst is the first move after the whole
// screen was erased.
enum Step : uint8_t {
  kStart,
  kErasedFirst,
  kWrite,
  kEraseRowStep,
  kEraseBelowStep,
  kMove,
  kFinish
};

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
// they were. One search runs at a time; the room they take is kept for the
// next.
std::vector<State> waiting;
std::vector<State> settled;

void Reach(const Drawing& d, State state) {
  Place at = PlaceOfOrder(state.order);
  state.bound = state.cost;
  if (state.step != kFinish && at.column != kRowEnd)
    state.bound += LeastToSend(d, at, state.erased);
  waiting.push_back(state);
  std::push_heap(waiting.begin(), waiting.end(), Later);
}

// From `from` on to `wrong`, the next wrong cell: straight there, or to a
// place on the way where an erase or cells sent again may start: the start
// of that cell's row, the column that LF keeps, where the cursor is to end,
// or its column on that row or the row above, from where LF takes it there.
// `from` comes before each of them, unless it is where the cursor stood at
// the start (`from_state` -1), where every cell up to `wrong` is right.
void GoOn(const Drawing& d, Place from, int from_state, Place wrong, Erased erased, int cost,
          Step step) {
  Place cursor{d.back->row, d.back->column};
  for (Place land : {Place{wrong.row, 1}, Place{wrong.row, from.column}, cursor,
                     Place{wrong.row, cursor.column}, Place{wrong.row - 1, cursor.column}, wrong}) {
    if (land.row < 1) continue;
    int order = Order(land);
    if (land.column == kRowEnd || order > Order(wrong) ||
        (from_state >= 0 && order <= Order(from))) {
      continue;
    }
    Erased kept = land.row == from.row || erased == kRestOfScreen ? erased : kNothing;
    Reach(d, {0, cost + Move(d, from, land, nullptr), order, from_state, kept, step});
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
  std::bitset<static_cast<size_t>(kPlaces) * 3> done;
  settled.clear();
  Place cursor{d.back->row, d.back->column};
  while (!waiting.empty()) {
    std::pop_heap(waiting.begin(), waiting.end(), Later);
    State state = waiting.back();
    waiting.pop_back();
    if (state.step == kFinish) return state.from;
    auto key = static_cast<size_t>(state.order) * 3 + state.erased;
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
      if (blank_on_row || (state.erased != kRestOfScreen && d.blanked_below[at.row] > 0)) {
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

// Appends the bytes of the drawing that ends with the settled state `last`,
// but for the cursor's last move, and gives where it leaves the cursor.
Place AppendFound(const Drawing& d, Place start, int last, std::string& out) {
  std::vector<int> path;
  for (int index = last; index >= 0; index = settled[index].from) path.push_back(index);
  std::reverse(path.begin(), path.end());
  Place at = start;
  for (int index : path) {
    const State& state = settled[index];
    switch (state.step) {
      case kErasedFirst: out += kEraseScreen; [[fallthrough]];
      case kStart:
      case kMove: Move(d, at, PlaceOfOrder(state.order), &out); break;
      case kWrite: AppendCells(d, at.row, at.column, PlaceOfOrder(state.order).column, out); break;
      case kEraseRowStep: out += kEraseRow; break;
      case kEraseBelowStep: out += kEraseBelow; break;
      case kFinish: break;
    }
    at = PlaceOfOrder(state.order);
  }
  return at;
}

// The drawing where no cell must become blank: nothing pays for an erase,
// so the cheapest drawing sends each run of wrong cells, one after the
// other, with the cheapest move to each. Gives where it leaves the cursor.
Place DrawWithoutErasing(const Drawing& d, Place start, std::string& out) {
  Place at = start;
  for (Place wrong = NextWrong(d, {1, 1}, kNothing); wrong.column != kRowEnd;) {
    Move(d, at, wrong, &out);
    int end = RunEnd(d, wrong, kNothing);
    AppendCells(d, wrong.row, wrong.column, end, out);
    at = {wrong.row, end};
    wrong = end <= kScreenColumns ? NextWrong(d, at, kNothing)
                                  : NextWrong(d, {wrong.row + 1, 1}, kNothing);
  }
  return at;
}

}  // namespace

std::string RenderDiff(TerminalPicture& front, const ScreenModel& back, bool place_cursor) {
  static const ScreenModel kBlank;
  Place start{front.shown.row, front.past_last_column ? kRowEnd : front.shown.column};
  std::string out;
  if (!front.known) {
    out = "\x1b[H";  // cursor home, then the whole screen erased
    out += kEraseScreen;
    start = {1, 1};
  }
  Drawing d;
  PrepareDrawing(d, front.known ? front.shown : kBlank, back, *front.encoding);
  Place end;
  if (d.blanked_below[0] == 0) {  // no cell anywhere must become blank
    end = DrawWithoutErasing(d, start, out);
  } else {
    // Erasing the whole screen first pays when little of it stays.
    waiting.clear();
    Begin(d, start, kNothing, 0, kStart);
    Begin(d, start, kRestOfScreen, sizeof kEraseScreen - 1, kErasedFirst);
    end = AppendFound(d, start, Search(d, place_cursor), out);
  }
  if (place_cursor) {
    Place cursor{back.row, back.column};
    Move(d, end, cursor, &out);
    end = cursor;
  }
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
