#include "console/platform/screen_model.h"

#include <algorithm>

namespace {

void LineFeed(ScreenModel& screen) {
  if (screen.row < kScreenRows) {
    ++screen.row;
    return;
  }
  for (int r = 0; r + 1 < kScreenRows; ++r) screen.cells[r] = screen.cells[r + 1];
  screen.cells[kScreenRows - 1].fill(' ');
}

}  // namespace

void ScreenClear(ScreenModel& screen) {
  for (auto& line : screen.cells) line.fill(' ');
  screen.column = 1;
  screen.row = 1;
}

void ScreenMoveCursor(ScreenModel& screen, int column, int row) {
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return;
  screen.column = column;
  screen.row = row;
}

void ScreenPut(ScreenModel& screen, uint8_t byte) {
  switch (byte) {
    case '\r': screen.column = 1; return;
    case '\n': LineFeed(screen); return;
    case '\b':
      if (screen.column > 1) --screen.column;
      return;
    case '\a': ++screen.bells; return;
    default: break;
  }
  screen.cells[screen.row - 1][screen.column - 1] = byte;
  // Like the DOS screen, the cursor wraps as soon as the last column is
  // written, scrolling when that was the bottom row.
  if (++screen.column > kScreenColumns) {
    screen.column = 1;
    LineFeed(screen);
  }
}

void ScreenWrite(ScreenModel& screen, std::string_view bytes) {
  auto is_control = [](char c) { return c == '\r' || c == '\n' || c == '\b' || c == '\a'; };
  size_t at = 0;
  while (at < bytes.size()) {
    // The cells short of the row's last column are copied at once; a
    // control byte and the last column, where the cursor wraps, go one by
    // one.
    auto room = static_cast<size_t>(kScreenColumns - screen.column);
    size_t run = 0;
    while (run < room && at + run < bytes.size() && !is_control(bytes[at + run])) ++run;
    std::copy_n(bytes.data() + at, run, screen.cells[screen.row - 1].data() + screen.column - 1);
    screen.column += static_cast<int>(run);
    at += run;
    if (at < bytes.size()) ScreenPut(screen, static_cast<uint8_t>(bytes[at++]));
  }
}
