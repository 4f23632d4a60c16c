#include "tests/support/fewest_bytes.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "console/terminal/cp866.h"

namespace {

// A place of the cursor: a cell, or a row's end once its last column was
// written (where terminals disagree on the cursor, so only a CR, LF or a
// cursor move may follow).
constexpr int kRowPlaces = kScreenColumns + 1;
constexpr int kPlaces = kScreenRows * kRowPlaces;
constexpr int kInfinite = std::numeric_limits<int>::max() / 2;

// Erased so far: the rest of the cursor's row, everything from the cursor on.
constexpr int kRowGone = 1;
constexpr int kAllGone = 2;

int Row(int place) { return place / kRowPlaces + 1; }
int Column(int place) { return place % kRowPlaces + 1; }  // kRowPlaces: the row's end
int PlaceAt(int row, int column) { return (row - 1) * kRowPlaces + column - 1; }

int Digits(int n) { return n >= 10 ? 2 : 1; }

struct Pictures {
  const ScreenModel* shown;  // nullptr: blank, erased
  const ScreenModel* back;
  // glyph_length[byte]: the bytes of the glyph of a cell holding `byte` in
  // the terminal's encoding; glyphs_before[row - 1][column - 1]: those of the
  // back screen's glyphs on `row` before `column`.
  std::array<int, 256> glyph_length;
  std::array<std::array<int, kScreenColumns + 1>, kScreenRows> glyphs_before;
};

Pictures MakePictures(const ScreenModel* shown, const ScreenModel& back,
                      const TerminalEncoding& encoding) {
  Pictures p{shown, &back, {}, {}};
  for (int byte = 0; byte < 256; ++byte) {
    std::string glyph;
    p.glyph_length[byte] =
        static_cast<int>(encoding.append(glyph, Cp866Glyph(static_cast<uint8_t>(byte))));
  }
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      p.glyphs_before[row][column + 1] =
          p.glyphs_before[row][column] + p.glyph_length[back.cells[row][column]];
    }
  }
  return p;
}

uint8_t Back(const Pictures& p, int place) {
  return p.back->cells[Row(place) - 1][Column(place) - 1];
}

// The shortest of the moves: CUP (its row or column left out where it is
// 1); LF down and then CR, CHA or BS along the row; or CR on the row it
// starts on, the cells of that row up to the column sent again, and LF
// down. (Cells sent again on the way anywhere else are the search's own
// writes.)
int MoveCost(const Pictures& p, int from, int to) {
  int row = Row(to);
  int column = Column(to);
  int best = 4 + Digits(row) + Digits(column);              // ESC [ r ; c H
  if (column == 1) best = std::min(best, 3 + Digits(row));  // ESC [ r H
  if (row == 1 && column == 1) best = 3;                    // ESC [ H
  if (from < 0 || Row(from) > row) return best;
  int down = row - Row(from);
  int across = column == 1 ? 1 : 3 + Digits(column);  // CR, or ESC [ c G
  bool known = Column(from) <= kScreenColumns;
  if (known && Column(from) == column) across = 0;
  if (known && Column(from) > column) across = std::min(across, Column(from) - column);
  int resent = 1 + p.glyphs_before[Row(from) - 1][column - 1];  // CR and the cells
  return std::min({best, down + across, resent + down});
}

// Whether the cell at `place` shows wrong while the cursor's row is `row`
// and `gone` was erased.
bool Wrong(const Pictures& p, int place, int row, int gone) {
  bool blank = p.shown == nullptr || (gone & kAllGone) || ((gone & kRowGone) && Row(place) == row);
  uint8_t seen = blank ? ' ' : p.shown->cells[Row(place) - 1][Column(place) - 1];
  return seen != Back(p, place);
}

// The search proper: `start` holds the cost of each place the cursor can
// be at with nothing sent yet but what the caller paid for. A move from a
// place lands anywhere up to the next wrong cell.
int Search(const Pictures& p, const std::vector<int>& start) {
  std::vector<int> cost(kPlaces * 4, kInfinite);
  for (int place = 0; place < kPlaces; ++place) cost[place * 4] = start[place];
  // The first place at or after each that shows wrong with nothing
  // erased, and the first that is not blank in `back`.
  std::vector<int> next_differing(kPlaces + 1, kPlaces);
  std::vector<int> next_written(kPlaces + 1, kPlaces);
  for (int place = kPlaces - 1; place >= 0; --place) {
    bool cell = Column(place) <= kScreenColumns;
    next_differing[place] = cell && Wrong(p, place, 0, 0) ? place : next_differing[place + 1];
    next_written[place] = cell && Back(p, place) != ' ' ? place : next_written[place + 1];
  }
  int cursor = PlaceAt(p.back->row, p.back->column);
  // The bytes of the cells from each place of the cursor's row up to it.
  std::vector<int> resent_to_cursor(kPlaces, 0);
  for (int place = cursor - 1; place >= PlaceAt(Row(cursor), 1); --place) {
    resent_to_cursor[place] = resent_to_cursor[place + 1] + p.glyph_length[Back(p, place)];
  }
  int best = kInfinite;
  auto lower = [](int& to, int candidate) { to = std::min(to, candidate); };
  for (int place = 0; place < kPlaces; ++place) {
    for (int gone = 0; gone < 4; ++gone) {
      int here = cost[place * 4 + gone];
      if (here >= kInfinite) continue;
      int row = Row(place);
      if (Column(place) <= kScreenColumns) {
        lower(cost[(place + 1) * 4 + gone], here + p.glyph_length[Back(p, place)]);
        lower(cost[place * 4 + (gone | kRowGone)], here + 3);  // ESC [ K
        lower(cost[place * 4 + (gone | kAllGone)], here + 3);  // ESC [ J
      }
      int wrong = (gone & kAllGone)    ? next_written[place]
                  : !(gone & kRowGone) ? next_differing[place]
                  : Row(next_written[place]) == row
                      ? next_written[place]
                      : next_differing[std::max(place, PlaceAt(row + 1, 1))];
      if (wrong == kPlaces) {
        // To the cursor, or to a cell before it on its row and on by
        // sending the cells in between again.
        for (int to = PlaceAt(Row(cursor), 1); to <= cursor; ++to) {
          lower(best, here + (to == place ? 0 : MoveCost(p, place, to)) + resent_to_cursor[to]);
        }
        continue;
      }
      auto land = [&](int to) {
        int kept = Row(to) == row ? gone : gone & ~kRowGone;
        lower(cost[to * 4 + kept], here + MoveCost(p, place, to));
      };
      for (int to = place + 1; to <= wrong; ++to) land(to);
    }
  }
  return best;
}

// The start costs: from `cursor` (-1 when not known) straight to every place
// up to the first wrong cell, plus `paid`.
std::vector<int> StartCosts(const Pictures& p, int cursor, int paid) {
  std::vector<int> start(kPlaces, kInfinite);
  for (int place = 0; place < kPlaces; ++place) {
    start[place] = paid + (place == cursor ? 0 : MoveCost(p, cursor, place));
    if (Column(place) <= kScreenColumns && Wrong(p, place, 0, 0)) break;
  }
  return start;
}

}  // namespace

size_t FewestBytes(const TerminalPicture& front, const ScreenModel& back) {
  int erase_all = 4;  // ESC [ 2 J
  Pictures blank = MakePictures(nullptr, back, *front.encoding);
  if (!front.known) return static_cast<size_t>(Search(blank, StartCosts(blank, -1, erase_all)));
  int cursor = PlaceAt(front.shown.row, front.shown.column);
  Pictures over = MakePictures(&front.shown, back, *front.encoding);
  int kept = Search(over, StartCosts(over, cursor, 0));
  int erased = Search(blank, StartCosts(blank, cursor, erase_all));
  return static_cast<size_t>(std::min(kept, erased));
}
