// Which rows of the 80x25 screen a window of the terminal shows. A window
// of 24 rows, the size most terminals open with, shows the 24 rows that
// hold the cursor: rows 1 to 24 while it is on them, rows 2 to 25 while it
// is on row 25. The screen itself never changes for the window.
#ifndef VELMORA_CONSOLE_TERMINAL_WINDOW_ROWS_H_
#define VELMORA_CONSOLE_TERMINAL_WINDOW_ROWS_H_

#include "console/terminal/screen_model.h"

inline constexpr int kShortWindowRows = kScreenRows - 1;

// The screen row shown on the window's top row, for a window of
// `window_rows` rows, at least kShortWindowRows.
int FirstRowShown(const ScreenModel& screen, int window_rows);

// What the window shows, as a screen to draw: the rows from `first_row` on
// at the top, blanks below them, and the cursor moved with its row. Bells
// are kept.
ScreenModel WindowView(const ScreenModel& screen, int first_row);

#endif  // VELMORA_CONSOLE_TERMINAL_WINDOW_ROWS_H_
