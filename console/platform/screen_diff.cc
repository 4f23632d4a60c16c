#include "console/platform/screen_diff.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <vector>

#include "console/platform/cursor_moves.h"
#include "console/platform/row_columns.h"

namespace {

constexpr char kEraseRow[] = "\x1b[K";      // EL: erase to the end of the row
constexpr char kEraseBelow[] = "\x1b[J";    // ED: erase to the end of the screen
constexpr char kEraseScreen[] = "\x1b[2J";  // ED 2: erase the whole screen
constexpr int kEraseCost = 3;               // EL and ED
constexpr int kEraseScreenCost = 4;

// What one drawing starts from and goes to, worked out once: of each row,
// the cells that differ and the cells of `back` that are not blank.
struct Change {
  DrawnScreen drawn;
  const ScreenModel* shown;
  std::array<Columns, kScreenRows> changed, written;
  int last_row_written;  // 0: the screen to show is blank

  [[nodiscard]] const ScreenModel& back() const { return *drawn.back; }
  [[nodiscard]] bool Blank(int row, int column) const {
    return back().cells[row - 1][column - 1] == ' ';
  }
  [[nodiscard]] int LastWritten(int row) const { return written[row - 1].Last(); }
  [[nodiscard]] Place cursor() const { return {back().row, back().column}; }
};

void PrepareChange(Change& change, const ScreenModel& shown, const ScreenModel& back,
                   const CellGlyphs& glyphs) {
  static const std::array<uint8_t, kScreenColumns> kBlankRow = [] {
    std::array<uint8_t, kScreenColumns> blank;
    blank.fill(' ');
    return blank;
  }();
  BeginDrawnScreen(change.drawn, back, glyphs);
  change.shown = &shown;
  change.last_row_written = 0;
  for (int row = 1; row <= kScreenRows; ++row) {
    const auto& cells = back.cells[row - 1];
    bool blank = cells == kBlankRow;
    change.changed[row - 1] =
        cells == shown.cells[row - 1] ? Columns() : DifferingColumns(cells, shown.cells[row - 1]);
    change.written[row - 1] = blank ? Columns() : DifferingColumns(cells, kBlankRow);
    if (!blank) change.last_row_written = row;
  }
}

// The cursor as a drawing moves it, the bytes it has sent, and what it has
// erased: everything from one place on, at its start, and the end of one
// row. Without `out` it only counts, to weigh one way of drawing against
// another.
struct Pen {
  Change* change;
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
    int erased = kRowEnd;
    if (Order({row, kRowEnd}) >= erased_from)
      erased = std::max(1, erased_from - Order({row, 1}) + 1);
    if (row == row_erased_from.row) erased = std::min(erased, row_erased_from.column);
    Columns from = Columns::From(erased);
    return (change->changed[row - 1] & ~from) | (change->written[row - 1] & from);
  }
  // The first wrong cell at or after `from`; {0, 0}: none.
  [[nodiscard]] Place FirstWrongFrom(Place from) const {
    for (int row = from.row; row <= kScreenRows; ++row) {
      int column = Wrong(row).First(row == from.row ? from.column : 1);
      if (column != 0) return {row, column};
    }
    return {0, 0};
  }
  // Where the drawing goes once `row` is done: the next wrong cell below,
  // or the cursor's place when none is left.
  [[nodiscard]] Place NextTarget(int row) const {
    Place next = row < kScreenRows ? FirstWrongFrom({row + 1, 1}) : Place{0, 0};
    return next.row != 0 ? next : change->cursor();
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
  // The pen as it stands, sending and noting nothing.
  [[nodiscard]] Pen Silent() const {
    Pen copy = *this;
    copy.out = nullptr;
    copy.reached = nullptr;
    return copy;
  }
  // The same, counting from 0.
  [[nodiscard]] Pen Counting() const {
    Pen copy = Silent();
    copy.bytes = 0;
    return copy;
  }
};

// Where an erase from a cell in [`first`, `last`] costs least to reach and
// leave for `then`: an end, `then`, or the column that LF keeps on the way
// from the pen or on to `then`.
Place EraseSpot(const Pen& pen, Place first, Place last, Place then) {
  auto cost = [&](Place spot) {
    Pen after = pen.Counting();
    after.MoveTo(spot);
    return after.bytes + after.CostTo(then);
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

// Sends the run of wrong cells at `column` of `row`, all blank or all not
// blank, up to `to`, reached by the cheapest move; and with it, right cells
// up to a wrong one a few bytes on, cheaper than any move there
// (cursor_moves.h), and that run too, unless it is of blanks and
// `blanks_alone`. Gives the column after what it sent.
int SendRun(Pen& pen, int row, int column, int to, bool blanks_alone) {
  Change& change = *pen.change;
  Columns written = change.written[row - 1];
  Columns wrong = pen.Wrong(row) & ~Columns::From(to);
  auto run_end = [&](int start, bool of_blanks) {
    Columns other = (of_blanks ? written : ~written) | ~wrong;
    int end = other.First(start);
    return end == 0 ? to : std::min(end, to);
  };
  int end = run_end(column, change.Blank(row, column));
  for (int next = wrong.First(end); next != 0; next = wrong.First(end)) {
    bool next_blank = change.Blank(row, next);
    if (next - end >= 4 || CellBytes(change.drawn, row, end, next) >= 4) break;
    if (blanks_alone && next_blank) break;
    end = run_end(next, next_blank);
  }
  pen.MoveTo({row, column});
  if (pen.reached != nullptr && (*pen.reached)[row - 1] < 0) (*pen.reached)[row - 1] = pen.bytes;
  pen.Write(row, column, end);
  return end;
}

// The wrong cells of `row` from `from` on, run after run.
void SendRow(Pen& pen, int row, int from) {
  for (int column = pen.Wrong(row).First(from); column != 0;
       column = column <= kScreenColumns ? pen.Wrong(row).First(column) : 0) {
    column = SendRun(pen, row, column, kScreenColumns + 1, false);
  }
}

// The wrong cells of `row` in [from, to), run after run. Before a run of
// blanks, EL from a place between the blanks before it and the run's
// start, and then the rest of the row's cells that are not blank, is
// weighed against sending the rest as it is; `then` is where the drawing
// goes afterwards.
void DrawRow(Pen& pen, int row, int from, int to, Place then) {
  Change& change = *pen.change;
  for (int column = pen.Wrong(row).First(from); column != 0 && column < to;
       column = column <= kScreenColumns ? pen.Wrong(row).First(column) : 0) {
    bool weigh = change.Blank(row, column) && pen.row_erased_from.row != row;
    if (weigh) {
      // Each way is followed through only while what it must send at
      // least, a byte for each wrong cell or EL and every cell from here
      // on that is not blank, leaves it a chance against the other.
      int as_is_least = (pen.Wrong(row) & Columns::From(column)).Count();
      int erase_least = kEraseCost + WrittenBytes(change.drawn, row, column, kScreenColumns + 1);
      auto send_as_is = [&] {
        Pen as_is = pen.Counting();
        SendRow(as_is, row, column);
        as_is.MoveTo(then);
        return as_is.bytes;
      };
      Place spot{0, 0};
      auto send_erased = [&] {
        int blanks_from = (change.written[row - 1] & ~Columns::From(column)).Last() + 1;
        spot = EraseSpot(pen, {row, blanks_from}, {row, column}, then);
        Pen erased = pen.Counting();
        EraseRowAt(erased, spot);
        SendRow(erased, row, column);
        erased.MoveTo(then);
        return erased.bytes;
      };
      bool erase = false;
      if (as_is_least <= erase_least) {
        int as_is = send_as_is();
        erase = erase_least < as_is && send_erased() < as_is;
      } else {
        int erased = send_erased();
        erase = as_is_least > erased || erased < send_as_is();
      }
      if (erase) {
        EraseRowAt(pen, spot);
        continue;  // the cell is right now
      }
    }
    column = SendRun(pen, row, column, to, weigh);
  }
}

// A place where the drawing could erase the rest of the screen instead of
// going on: a wrong cell that only blanks come before on its row, or the
// first wrong cell behind a row's last one that is not blank; with the pen
// as it stands there.
struct ErasePoint {
  Place wrong;
  Pen pen;
};

// Draws the change from `from` on and puts the cursor in place; or stops
// at the erase point `stop`. Notes the erase points it passes in `points`,
// when given.
void Draw(Pen& pen, Place from = {1, 1}, Place stop = {0, 0},
          std::vector<ErasePoint>* points = nullptr) {
  const Change& change = *pen.change;
  for (int row = from.row; row <= kScreenRows; ++row) {
    Columns wrong = pen.Wrong(row);
    if (wrong.Empty()) continue;
    int start = row == from.row ? from.column : 1;
    int last = change.LastWritten(row);
    Place then = pen.NextTarget(row);
    // Whether the drawing stops at the erase point at `column`.
    auto stops_at = [&](int column) {
      if (column == 0 || column < start) return false;
      if (points != nullptr) points->push_back({{row, column}, pen.Silent()});
      return Place{row, column} == stop;
    };
    if (last > 0 && wrong.First() <= change.written[row - 1].First() && stops_at(wrong.First())) {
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
    int last = (change.written[row - 1] & before).Last();
    if (last == kScreenColumns) return {row + 1, 1};
    if (last != 0) return {row, last + 1};
  }
  return {1, 1};
}

// The first cell at or after `from` that is not blank in `back`, where a
// drawing goes first after an erase from `from`; {0, 0}: none.
Place FirstWritten(const Change& change, Place from) {
  for (int row = from.row; row <= change.last_row_written; ++row) {
    int column = change.written[row - 1].First(row == from.row ? from.column : 1);
    if (column != 0) return {row, column};
  }
  return {0, 0};
}

// The drawing from `shown` (`known`: the terminal shows it; otherwise
// anything) to `back`.
std::string DrawChange(const ScreenModel& shown, bool known, const ScreenModel& back,
                       const CellGlyphs& glyphs) {
  Change change;
  PrepareChange(change, shown, back, glyphs);
  Place cursor{shown.row, shown.column};
  std::string out;
  if (!known) {
    out = "\x1b[H";  // cursor home, then the whole screen erased
    out += kEraseScreen;
    cursor = {1, 1};
  }
  std::vector<ErasePoint> points;
  Pen kept{&change, &out, cursor, static_cast<int>(out.size())};
  Draw(kept, {1, 1}, {0, 0}, &points);
  if (!known || kept.bytes <= kEraseCost) return out;  // no erase could send less
  // Erasing the rest of the screen pays when little of what the terminal
  // shows stays: ED 2 where the cursor stands, or ED at an erase point,
  // from a place in the blanks that end there. After an erase the drawing
  // sends what a drawing over a blank screen sends from there on: drawn
  // once, with the bytes it has sent when it reaches each row. What an
  // erase must send at least, a byte for each cell not blank after it,
  // tells whether it has a chance at all.
  std::array<int, kScreenRows + 1> written_below{};
  for (int row = kScreenRows; row >= 1; --row) {
    written_below[row - 1] = written_below[row] + change.written[row - 1].Count();
  }
  auto least_after = [&](int bytes, Place erased) {
    return bytes + (change.written[erased.row - 1] & Columns::From(erased.column)).Count() +
           written_below[erased.row];
  };
  bool chance = least_after(kEraseScreenCost, {1, 1}) < kept.bytes;
  for (const ErasePoint& point : points) {
    chance = chance || least_after(point.pen.bytes + kEraseCost, point.wrong) < kept.bytes;
  }
  if (!chance) return out;
  std::array<int, kScreenRows> reached;
  reached.fill(-1);
  Pen over_blank{&change, nullptr, {1, 1}};
  over_blank.erased_from = 0;
  over_blank.reached = &reached;
  Draw(over_blank);
  // The bytes from the pen's place on, once the screen is blank from
  // `erased` on: to the first cell that is not blank there, the first of
  // its row, and on as the drawing over a blank screen goes.
  auto rest_after_erase = [&](Pen pen, Place erased) {
    Place first = FirstWritten(change, erased);
    if (first.row == 0) {
      pen.MoveTo(change.cursor());
      return pen.bytes;
    }
    pen.MoveTo(first);
    return pen.bytes + over_blank.bytes - reached[first.row - 1];
  };
  Pen whole{&change, nullptr, cursor, kEraseScreenCost};
  int best = std::min(kept.bytes, rest_after_erase(whole, {1, 1}));
  bool by_whole = best < kept.bytes;
  const ErasePoint* erase_at = nullptr;
  Place spot{0, 0};
  for (const ErasePoint& point : points) {
    if (point.pen.bytes + kEraseCost >= best) continue;
    Place then = FirstWritten(change, point.wrong);
    if (then.row == 0) then = change.cursor();
    Place place = EraseSpot(point.pen, BlanksBefore(change, point.wrong), point.wrong, then);
    Pen pen = point.pen;
    pen.MoveTo(place);
    pen.bytes += kEraseCost;
    if (int bytes = rest_after_erase(pen, place); bytes < best) {
      best = bytes;
      by_whole = false;
      erase_at = &point;
      spot = place;
    }
  }
  if (!by_whole && erase_at == nullptr) return out;
  out.clear();
  Pen pen{&change, &out, cursor};
  if (by_whole) {
    pen.Send(kEraseScreen, kEraseScreenCost);
    pen.erased_from = 0;
    Draw(pen);
    return out;
  }
  Draw(pen, {1, 1}, erase_at->wrong);
  pen.MoveTo(spot);
  pen.Send(kEraseBelow, kEraseCost);
  pen.erased_from = Order(spot);
  Draw(pen, erase_at->wrong);
  return out;
}

}  // namespace

std::string RenderDiff(TerminalPicture& front, const ScreenModel& back) {
  static const ScreenModel kBlank;
  std::string out;
  if (!front.known || front.shown.cells != back.cells || front.shown.row != back.row ||
      front.shown.column != back.column) {
    out = DrawChange(front.known ? front.shown : kBlank, front.known, back,
                     GlyphsIn(*front.encoding));
  }
  front = {back, true, front.encoding};
  return out;
}
