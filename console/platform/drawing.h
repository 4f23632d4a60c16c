// The costs of drawing one screen over what the terminal shows: which cells
// show wrong, the least any drawing from a place on still has to send, and
// the cheapest moves of the cursor. The screen drawing searches over these.
#ifndef VELMORA_CONSOLE_PLATFORM_DRAWING_H_
#define VELMORA_CONSOLE_PLATFORM_DRAWING_H_

#include <array>
#include <cstdint>
#include <string>

#include "console/platform/screen_model.h"
#include "console/platform/terminal_encoding.h"

// Without autowrap the cursor stays on the last column once it is written,
// but terminals disagree on whether a BS or a cell after that acts from
// there, so past the last cell only a move that sets the column is trusted.
inline constexpr int kRowEnd = kScreenColumns + 1;

inline constexpr int kEraseCost = 3;  // EL and ED, "ESC [ K" and "ESC [ J"

// What a drawing has erased so far: nothing, the rest of the cursor's row,
// or everything from the cursor on.
enum Erased : uint8_t { kNothing, kRestOfRow, kRestOfScreen };

struct Place {
  int row;
  int column;  // 1..kScreenColumns, or kRowEnd
};

// The order in which a drawing passes places; a row's end comes before the
// next row.
inline int Order(Place p) { return (p.row - 1) * (kScreenColumns + 1) + p.column - 1; }
inline Place PlaceOfOrder(int order) {
  return {order / (kScreenColumns + 1) + 1, order % (kScreenColumns + 1) + 1};
}

// The glyph of every cell byte in one terminal encoding: its bytes and
// their count, worked out once for each encoding.
struct CellGlyphs {
  std::array<std::array<char, 4>, 256> bytes;
  std::array<uint8_t, 256> sizes;
};
const CellGlyphs& GlyphsIn(const TerminalEncoding& encoding);

// One drawing of `back` over what the terminal shows, `shown`. What is
// known of each row for the costs is worked out when a drawing first needs
// it: most drawings change a row or two, but may pass over all of them.
struct Drawing {
  const ScreenModel* shown;
  const ScreenModel* back;
  const CellGlyphs* glyphs;
  // Of each row, counted from 0, worked out at once: whether it differs,
  // its first cell that differs (kRowEnd: none), its last cell that must
  // become blank (0: none).
  std::array<bool, kScreenRows> differs;
  std::array<uint8_t, kScreenRows> first_changed, last_blanked;
  // changed_below[row], blanked_below[row]: of the rows below `row`, the
  // glyph bytes of the cells that differ and are not blank, and how many
  // cells must become blank.
  std::array<int, kScreenRows + 1> changed_below, blanked_below;

  // Of each row when first needed: for each column c, the glyph bytes of
  // the row's cells before c that are not blank, and of those that are not
  // blank and differ, and how many before c must become blank.
  struct RowSums {
    std::array<uint16_t, kScreenColumns + 1> written, changed;
    std::array<uint8_t, kScreenColumns + 1> blanked;
  };
  mutable std::array<RowSums, kScreenRows> sums;
  mutable std::array<bool, kScreenRows> summed;
  // Of the back screen's rows, once `written_summed`: first_written[row -
  // 1], the row's first cell that is not blank (kRowEnd: none), and
  // written_below[row], the glyph bytes of the cells not blank below `row`.
  mutable std::array<uint8_t, kScreenRows> first_written;
  mutable std::array<int, kScreenRows + 1> written_below;
  mutable bool written_summed;
};

void PrepareDrawing(Drawing& d, const ScreenModel& shown, const ScreenModel& back,
                    const TerminalEncoding& encoding);

// What `back` has at `p`.
uint8_t Wanted(const Drawing& d, Place p);

// The first cell at or after `from` that shows wrong once `erased` was done
// there; {kScreenRows, kRowEnd} when there is none.
Place NextWrong(const Drawing& d, Place from, Erased erased);

// The end of the run of wrong cells from `from` on that are all blank or
// all not blank. Such a run is written whole: stopping inside it to erase
// costs the same as erasing at its end, or more.
int RunEnd(const Drawing& d, Place from, Erased erased);

// The least that a drawing from `from` on, with `erased` done there, still
// has to send: the glyph of every cell that shows wrong and is not blank,
// and for the cells that must become blank, a blank each or an erase.
int LeastToSend(const Drawing& d, Place from, Erased erased);

// The bytes of sending the cells `from`..`to` - 1 of a row again, as the
// back screen has them; more than `limit` once they pass it.
int Resend(const Drawing& d, int row, int from, int to, int limit);
void AppendCells(const Drawing& d, int row, int from, int to, std::string& out);

// The cheapest move of the cursor, its cost, and its bytes when `out` is
// given. The cells it passes over on the way are right already, so sending
// them again keeps them so. Going down, the move along a row may be made on
// any row on the way: the one whose cells cost least to send again.
int Move(const Drawing& d, Place from, Place to, std::string* out);

#endif  // VELMORA_CONSOLE_PLATFORM_DRAWING_H_
