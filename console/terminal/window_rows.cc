/*
 * Picks the top row for a short window, then copies the rows it shows into a screen of their own.
 */
#include "console/terminal/window_rows.h"

int FirstRowShown(const ScreenModel& screen, int window_rows) {
  return window_rows < kScreenRows && screen.row == kScreenRows ? 2 : 1;
}

ScreenModel WindowView(const ScreenModel& screen, int first_row) {
  ScreenModel view;
  for (int row = first_row; row < first_row + kShortWindowRows; ++row) {
    view.cells[row - first_row] = screen.cells[row - 1];
  }
  view.column = screen.column;
  // With first_row 2, a cursor on row 25 lands on row 24.
  view.row = screen.row - first_row + 1;
  view.bells = screen.bells;
  return view;
}
