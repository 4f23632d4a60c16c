// Drawing the screen model on a terminal by sending only what changed.
#ifndef VELMORA_CONSOLE_PLATFORM_SCREEN_DIFF_H_
#define VELMORA_CONSOLE_PLATFORM_SCREEN_DIFF_H_

#include <string>

#include "console/platform/screen_model.h"
#include "console/platform/terminal_encoding.h"

// What the terminal shows, as far as it was drawn from here: its cells and
// where its cursor stands.
struct TerminalPicture {
  ScreenModel shown;
  bool known = false;  // false: the terminal's content is unknown
  // The cursor was left past the last column of its row, where terminals
  // disagree on it; shown.column is then kScreenColumns.
  bool past_last_column = false;
  const TerminalEncoding* encoding = &kUtf8;  // what the terminal shows glyphs in
};

// The fewest bytes that bring the terminal from `front` to the cells of
// `back`: the changed cells' glyphs in the terminal's encoding, with cursor
// moves and erases between
// them, and with `place_cursor` the cursor put where `back` has it too;
// otherwise it stays where the drawing leaves it. An unknown front is
// erased and drawn whole. Expects autowrap off. Afterwards `front` shows
// `back`'s cells and the terminal's cursor.
std::string RenderDiff(TerminalPicture& front, const ScreenModel& back, bool place_cursor = true);

// What a write statement sends: the cells it changed, and the cursor put in
// place with them. A statement that changes no cell sends nothing: its
// cursor goes in place with the next drawing, or when a key is awaited.
std::string RenderStatement(TerminalPicture& front, const ScreenModel& back);

#endif  // VELMORA_CONSOLE_PLATFORM_SCREEN_DIFF_H_
