#include "console/terminal/screen_diff.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <vector>

#include "console/terminal/cursor_moves.h"
#include "console/terminal/row_columns.h"

namespace {

constexpr char kEraseRow[] = "\x1b[K";      // EL: erase to the end of the row
constexpr char kEraseBelow[] = "\x1b[J";    // ED: erase to the end of the screen
constexpr char kEraseScreen[] = "\x1b[2J";  // ED 2: erase the whole screen
constexpr int kEraseCost = 3;               // EL and ED
constexpr int kEraseScreenCost = 4;

// A change of at least so many cells, five rows' worth, is a new screen or
// most of one, as a list page over another is: its rows are sent straight,
// with EL weighed only where a row's last cells are to become blank.
constexpr int kMostCells = 5 * kScreenColumns;

// What one drawing starts from and goes to, worked out once: of each row,
// the cells that differ, and what `back` holds (DrawnScreen).
struct Change {
  DrawnScreen drawn;
  std::array<Columns, kScreenRows> changed;
  int last_row_written;  // 0: the screen to show is blank
  bool straight;         // the change covers most of the screen

  [[nodiscard]] Columns Written(int row) const { return drawn.written[row - 1]; }
  [[nodiscard]] bool Blank(int row, int column) const {
    return drawn.back->cells[row - 1][column - 1] == ' ';
  }
  [[nodiscard]] Place cursor() const { return {drawn.back->row, drawn.back->column}; }
};

Change MakeChange(const ScreenModel& shown, const ScreenModel& back, const CellGlyphs& glyphs) {
  Change change{MakeDrawnScreen(back, glyphs), {}, 0, false};
  int changed_cells = 0;
  for (int row = 1; row <= kScreenRows; ++row) {
    if (back.cells[row - 1] != shown.cells[row - 1]) {
      change.changed[row - 1] = DifferingColumns(back.cells[row - 1], shown.cells[row - 1]);
      changed_cells += change.changed[row - 1].Count();
    }
    if (!change.Written(row).Empty()) change.last_row_written = row;
  }
  change.straight = changed_cells >= kMostCells;
  return change;
}

// The cursor as a drawing moves it, the bytes it has sent, and what it has
// erased: everything from one place on, at its start, and the end of one
// row. Without `out` it only counts, to weigh one way of drawing against
// another.
struct Pen {
  const Change* change;
  std::string* out;
  Place at;
  int bytes = 0;
  int erased_from = INT_MAX;    // the order of the first place ED erased
  Place row_erased_from{0, 0};  // EL was sent here
  // When given, of each row the bytes sent once the pen first reached a
  // cell of it to write; -1 until then.
  std::array<int, kScreenRows>* reached = nullptr;

  // The cells of `row` that the terminal shows wrong, as far as it is
  // drawn now: those that differ, and from where the row was erased on,
  // those that are not blank.
  [[nodiscard]] Columns Wrong(int row) const {
    if (row != row_erased_from.row && erased_from == INT_MAX) return change->changed[row - 1];
    int erased = kRowEnd;
    if (Order({row, kRowEnd}) >= erased_from)
      erased = std::max(1, erased_from - Order({row, 1}) + 1);
    if (row == row_erased_from.row) erased = std::min(erased, row_erased_from.column);
    Columns from = Columns::From(erased);
    return (change->changed[row - 1] & ~from) | (change->Written(row) & from);
  }
  // Where the drawing goes once `row` is done: the next wrong cell below,
  // or the cursor's place when none is left.
  [[nodiscard]] Place NextTarget(int row) const {
    for (int below = row + 1; below <= kScreenRows; ++below) {
      if (int column = Wrong(below).First(); column != 0) return {below, column};
    }
    return change->cursor();
  }

  void MoveTo(Place to) {
    if (at == to) return;
    CursorMove move = CheapestMove(change->drawn, at, to);
    bytes += move.cost;
    if (out != nullptr) AppendMove(change->drawn, move, at, to, *out);
    at = to;
  }
  [[nodiscard]] int CostTo(Place to) const {
    return at == to ? 0 : CheapestMove(change->drawn, at, to).cost;
  }
  // The cells [from, to) of `row`, the pen at `from` already.
  void Write(int row, int from, int to) {
    bytes += CellBytes(change->drawn, row, from, to);
    if (out != nullptr) AppendCells(change->drawn, row, from, to, *out);
    at = {row, to};
  }
  void Send(const char* sequence, int cost) {
    bytes += cost;
    if (out != nullptr) *out += sequence;
  }
  // The pen as it stands, sending and noting nothing, with `sent` bytes.
  [[nodiscard]] Pen Silent(int sent) const {
    return {change, nullptr, at, sent, erased_from, row_erased_from};
  }
};

// Where an erase from a cell in [`first`, `last`] costs least to reach and
// leave for `then`: an end, `then`, or the column that LF keeps on the way
// from the pen or on to `then`.
Place EraseSpot(const Pen& pen, Place first, Place last, Place then) {
  auto cost = [&](Place spot) {
    return pen.CostTo(spot) + Pen{pen.change, nullptr, spot}.CostTo(then);
  };
  Place best = first;
  int best_cost = cost(first);
  for (Place spot : {pen.at, then, Place{first.row, pen.at.column}, Place{last.row, then.column}}) {
    bool within =
        spot.column != kRowEnd && Order(spot) > Order(first) && Order(spot) <= Order(last);
    if (!within || spot == best) continue;
    if (int spot_cost = cost(spot); spot_cost < best_cost) {
      best = spot;
      best_cost = spot_cost;
    }
  }
  return best;
}

void EraseRowAt(Pen& pen, Place spot) {
  pen.MoveTo(spot);
  pen.Send(kEraseRow, kEraseCost);
  pen.row_erased_from = spot;
}

// Sends the run of wrong cells at `column` of `row`, reached by the
// cheapest move, up to `to`; and with it right cells up to a wrong one a
// few bytes on, cheaper than any move there (cursor_moves.h), and that
// one's run: so it ends before right cells 4 columns or 4 bytes long, or
// at the last wrong cell, and with `blanks_alone` (it begins with blanks)
// before wrong blanks that follow them. Gives the column after it.
int SendRun(Pen& pen, int row, int column, int to, bool blanks_alone) {
  const Change& change = *pen.change;
  Columns wrong = pen.Wrong(row) & ~Columns::From(to);
  Columns right = ~wrong;
  int long_gap = (right & right.Minus(1) & right.Minus(2) & right.Minus(3)).First(column);
  int end = std::min(wrong.Last() + 1, long_gap == 0 ? to : long_gap);
  // A wrong cell follows each shorter gap within the run.
  Columns glyphed_gaps = right & change.drawn.glyphed[row - 1] & Columns::Between(column, end);
  for (int gap = glyphed_gaps.First(); gap != 0 && gap < end; gap = glyphed_gaps.First(gap)) {
    int from = (wrong & Columns::Between(column, gap)).Last() + 1;
    gap = wrong.First(gap);
    if (CellBytes(change.drawn, row, from, gap) >= 4) end = from;
  }
  Columns blanks = wrong & ~change.Written(row);
  int after_blanks = blanks_alone ? (~blanks).First(column) : 0;
  int next_blanks = after_blanks == 0 ? 0 : blanks.First(after_blanks);
  if (next_blanks != 0) end = std::min(end, (wrong & ~Columns::From(next_blanks)).Last() + 1);
  pen.MoveTo({row, column});
  if (pen.reached != nullptr && (*pen.reached)[row - 1] < 0) (*pen.reached)[row - 1] = pen.bytes;
  pen.Write(row, column, end);
  return end;
}

// The wrong cells of `row` in [from, to), run after run. Before a run of
// blanks, EL from a place between the blanks before it and the run's start,
// and then the rest of the row's cells that are not blank, is weighed
// against sending the rest as it is (in a change that covers most of the
// screen, only where no such cell follows); `then` is where it goes next.
void DrawRow(Pen& pen, int row, int from, int to, Place then) {
  const Change& change = *pen.change;
  int last = change.Written(row).Last();
  for (int column = pen.Wrong(row).First(from); column != 0 && column < to;
       column = column <= kScreenColumns ? pen.Wrong(row).First(column) : 0) {
    bool weigh = change.Blank(row, column) && pen.row_erased_from.row != row &&
                 (!change.straight || column > last);
    if (weigh) {
      // A way is followed through only while what it sends at least (a
      // byte a wrong cell, or EL and the cells not blank) gives it a chance.
      int as_is_least = (pen.Wrong(row) & Columns::From(column)).Count();
      int erase_least = kEraseCost + WrittenBytes(change.drawn, row, column, kScreenColumns + 1);
      Place blanks_from{row, (change.Written(row) & ~Columns::From(column)).Last() + 1};
      Place spot{0, 0};
      // The rest of the row as it is, or erased first from the best spot.
      auto send_rest = [&](bool erased) {
        Pen rest = pen.Silent(0);
        if (erased) EraseRowAt(rest, spot = EraseSpot(pen, blanks_from, {row, column}, then));
        for (int at = rest.Wrong(row).First(column); at != 0;
             at = at <= kScreenColumns ? rest.Wrong(row).First(at) : 0) {
          at = SendRun(rest, row, at, kScreenColumns + 1, false);
        }
        rest.MoveTo(then);
        return rest.bytes;
      };
      bool erase = false;
      if (as_is_least <= erase_least) {
        int as_is = send_rest(false);
        erase = erase_least < as_is && send_rest(true) < as_is;
      } else {
        int erased = send_rest(true);
        erase = as_is_least > erased || erased < send_rest(false);
      }
      if (erase) {
        EraseRowAt(pen, spot);
        continue;  // the cell is right now
      }
    }
    column = SendRun(pen, row, column, to, weigh);
  }
}

// A place where the drawing could erase the rest of the screen instead: a
// wrong cell with only blanks before it on its row, or the first behind a
// row's last cell that is not blank; with the pen as it stands there.
struct ErasePoint {
  Place wrong;
  Pen pen;
};

// Draws the change from `from` on and puts the cursor in place, or stops at
// the erase point `stop`; notes those it passes in `points`, when given.
void Draw(Pen& pen, Place from = {1, 1}, Place stop = {0, 0},
          std::vector<ErasePoint>* points = nullptr) {
  const Change& change = *pen.change;
  for (int row = from.row; row <= kScreenRows; ++row) {
    Columns wrong = pen.Wrong(row);
    if (wrong.Empty()) continue;
    int start = row == from.row ? from.column : 1;
    int last = change.Written(row).Last();
    Place then = pen.NextTarget(row);
    // Whether the drawing stops at the erase point at `column`.
    auto stops_at = [&](int column) {
      if (column == 0 || column < start) return false;
      if (points != nullptr) points->push_back({{row, column}, pen.Silent(pen.bytes)});
      return Place{row, column} == stop;
    };
    if (last > 0 && wrong.First() <= change.Written(row).First() && stops_at(wrong.First())) {
      return;
    }
    DrawRow(pen, row, start, last + 1, then);
    if (stops_at(pen.Wrong(row).First(last + 1))) return;
    DrawRow(pen, row, std::max(start, last + 1), kScreenColumns + 1, then);
  }
  pen.MoveTo(change.cursor());
}

// The first place of the blanks of `back` that end right before `place`,
// across rows: an erase from anywhere between there and `place` blanks
// the same cells.
Place BlanksBefore(const Change& change, Place place) {
  for (int row = place.row; row >= 1; --row) {
    Columns before = row == place.row ? ~Columns::From(place.column) : ~Columns();
    int last = (change.Written(row) & before).Last();
    if (last == kScreenColumns) return {row + 1, 1};
    if (last != 0) return {row, last + 1};
  }
  return {1, 1};
}

// The first cell at or after `from` that is not blank in `back`, where a
// drawing goes first after an erase from `from`; {0, 0}: none.
Place FirstWritten(const Change& change, Place from) {
  for (int row = from.row; row <= change.last_row_written; ++row) {
    int column = change.Written(row).First(row == from.row ? from.column : 1);
    if (column != 0) return {row, column};
  }
  return {0, 0};
}

// What a drawing over a blank screen sends at least on `row` from `from`
// on: the cells not blank, and in the blanks between two a byte for each up
// to 4, the least that the blanks or a move over them cost.
int LeastOverBlank(const Change& change, int row, int from) {
  Columns written = change.Written(row);
  int first = written.First(from);
  if (first == 0) return 0;
  Columns near = written.Plus(1) | written.Plus(2) | written.Plus(3) | written.Plus(4);
  Columns gaps = ~written & near & Columns::Between(first, written.Last());
  return WrittenBytes(change.drawn, row, first, kScreenColumns + 1) + gaps.Count();
}

// The erase that, with what the drawing sends after it, sends fewer bytes
// than a drawing over what the terminal shows (`kept`): ED 2, or ED at one
// of the erase points, from `spot`; none when none does.
struct Erase {
  bool whole = false;
  const ErasePoint* at = nullptr;
  Place spot{0, 0};
};

Erase CheapestErase(const Change& change, Place cursor, const Pen& kept,
                    const std::vector<ErasePoint>& points) {
  // What an erase must send at least, with a byte for each row it goes
  // down to, tells whether it has a chance at all.
  std::array<int, kScreenRows + 1> below{};  // of the rows after each
  for (int row = kScreenRows; row > 1; --row) {
    below[row - 1] = below[row] + LeastOverBlank(change, row, 1) + !change.Written(row).Empty();
  }
  auto least = [&](Place from) {
    return LeastOverBlank(change, from.row, from.column) + below[from.row];
  };
  bool chance = kEraseScreenCost + least({1, 1}) < kept.bytes;
  for (const ErasePoint& point : points) {
    chance = chance || point.pen.bytes + kEraseCost + least(point.wrong) < kept.bytes;
  }
  Erase erase;
  if (!chance) return erase;
  // After an erase the drawing sends what one over a blank screen sends
  // from there on: drawn once, noting its bytes as it reaches each row. So
  // the pen's bytes with the screen blank from `erased` on: to the first
  // cell not blank there, and on as the drawing over a blank screen goes.
  std::array<int, kScreenRows> reached;
  reached.fill(-1);
  Pen over_blank{&change, nullptr, {1, 1}};
  over_blank.erased_from = 0;
  over_blank.reached = &reached;
  Draw(over_blank);
  auto rest_after_erase = [&](Pen pen, Place erased) {
    Place first = FirstWritten(change, erased);
    pen.MoveTo(first.row == 0 ? change.cursor() : first);
    return first.row == 0 ? pen.bytes : pen.bytes + over_blank.bytes - reached[first.row - 1];
  };
  int best =
      std::min(kept.bytes, rest_after_erase({&change, nullptr, cursor, kEraseScreenCost}, {1, 1}));
  erase.whole = best < kept.bytes;
  for (const ErasePoint& point : points) {
    if (point.pen.bytes + kEraseCost >= best) continue;
    Place then = FirstWritten(change, point.wrong);
    if (then.row == 0) then = change.cursor();
    Place spot = EraseSpot(point.pen, BlanksBefore(change, point.wrong), point.wrong, then);
    Pen pen = point.pen;
    pen.MoveTo(spot);
    pen.bytes += kEraseCost;
    if (int bytes = rest_after_erase(pen, spot); bytes < best) {
      best = bytes;
      erase = {false, &point, spot};
    }
  }
  return erase;
}

// From `shown` (`known`: the terminal shows it; else anything) to `back`.
std::string DrawChange(const ScreenModel& shown, bool known, const ScreenModel& back,
                       const CellGlyphs& glyphs) {
  // 1. What differs, row by row, and whether most of the screen does.
  const Change change = MakeChange(shown, back, glyphs);
  Place cursor{shown.row, shown.column};
  std::string out;
  if (change.straight) out.reserve(4096);  // a new screen's drawing, whole
  std::vector<ErasePoint> points;
  Erase erase{true};
  if (known) {
    // 2. Drawn over what the terminal shows, noting where it could erase
    // the rest of the screen instead.
    points.reserve(size_t{2} * kScreenRows);  // two a row at the most
    Pen kept{&change, &out, cursor};
    Draw(kept, {1, 1}, {0, 0}, &points);
    // 3. Whether an erase would send less.
    erase = kept.bytes <= kEraseCost ? Erase{} : CheapestErase(change, cursor, kept, points);
    if (!erase.whole && erase.at == nullptr) return out;
    out.clear();
  } else {
    out = "\x1b[H";  // a picture not known: erased whole from home
    cursor = {1, 1};
  }
  // 4. Drawn with the erase.
  Pen pen{&change, &out, cursor};
  Place after = erase.whole ? Place{1, 1} : erase.at->wrong;
  if (!erase.whole) {
    Draw(pen, {1, 1}, after);
    pen.MoveTo(erase.spot);
  }
  pen.Send(erase.whole ? kEraseScreen : kEraseBelow, erase.whole ? kEraseScreenCost : kEraseCost);
  pen.erased_from = erase.whole ? 0 : Order(erase.spot);
  Draw(pen, after);
  return out;
}

}  // namespace

std::string RenderDiff(TerminalPicture& front, const ScreenModel& back) {
  static const ScreenModel kBlank;
  std::string out;
  if (!front.known || front.shown.cells != back.cells || front.shown.row != back.row ||
      front.shown.column != back.column) {
    out = DrawChange(front.known ? front.shown : kBlank, front.known, back, *front.encoding->cells);
  }
  front = {back, true, front.encoding};
  return out;
}
