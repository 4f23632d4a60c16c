// Drawing the screen model on a terminal by sending only what changed.
//
// One change drawn, as an example. The terminal shows
//
//   row 1  Seat: 12              the cursor after "12", in column 9
//   row 2  Sorry
//
// and the screen to draw is
//
//   row 1  Seat: 15
//   row 2                        the cursor in column 1
//
// The drawing goes through the cells that show wrong from the top left to
// the bottom right, and reaches each run of them by the cheapest move
// (cursor_moves.h): BS back to the "2" (1 byte) and the run "5" (1);
// then row 2, whose cells must all become blank: CR LF to its start (2)
// and EL, erase to the end of the row (3), cheaper than five blanks and a
// CR. The cursor is where the screen has it, so no last move: 7 bytes,
// "\b5\r\n\x1b[K".
//
// The choices, each the cheaper of two:
// - before a run of wrong cells that must become blank: blanks sent, or EL
//   from a place in the blanks before them, and then the rest of the
//   row's cells that are not blank; weighed there, to the end of the row;
// - at a wrong cell that only blanks come before on its row, and at the
//   first wrong cell behind a row's last one that is not blank: going on,
//   or ED, erase the rest of the screen, and then only the cells that are
//   not blank; weighed over the whole drawing, with what a drawing over a
//   blank screen sends worked out once;
// - and ED 2, the whole screen erased, first.
// A change of five rows' worth of cells or more is a new screen, or most of
// one: its rows are sent straight, and the first choice is made only where
// a row's last cells are to become blank. A terminal whose picture is not
// known is erased whole and drawn so.
//
// The moves and the runs are the fewest bytes for the places they join, so
// what a drawing sends over the fewest comes from these choices alone. On
// the program's own screens, one over another, it sends the fewest bytes.
#ifndef VELMORA_CONSOLE_TERMINAL_SCREEN_DIFF_H_
#define VELMORA_CONSOLE_TERMINAL_SCREEN_DIFF_H_

#include <string>

#include "console/terminal/screen_model.h"
#include "console/terminal/terminal_encoding.h"

// What the terminal shows, as far as it was drawn from here: its cells and
// where its cursor stands.
struct TerminalPicture {
  ScreenModel shown;
  bool known = false;                         // false: the terminal's content is unknown
  const TerminalEncoding* encoding = &kUtf8;  // what the terminal shows glyphs in
};

// The bytes that bring the terminal from `front` to `back`: its cells, in
// the terminal's encoding, and its cursor. Expects autowrap off. Afterwards
// `front` shows `back`'s cells and cursor.
std::string RenderDiff(TerminalPicture& front, const ScreenModel& back);

#endif  // VELMORA_CONSOLE_TERMINAL_SCREEN_DIFF_H_
