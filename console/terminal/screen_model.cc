#include "console/terminal/screen_model.h"

#include <algorithm>
#include <cstring>

namespace {

void LineFeed(ScreenModel& screen) {
  if (screen.row < kScreenRows) {
    ++screen.row;
    return;
  }
  for (int r = 0; r + 1 < kScreenRows; ++r) screen.cells[r] = screen.cells[r + 1];
  screen.cells[kScreenRows - 1].fill(' ');
}

bool IsControl(char c) { return c == '\r' || c == '\n' || c == '\b' || c == '\a'; }

// How many of `bytes` from `at` on, up to `most`, come before a control
// byte. A row of text is looked at eight bytes at a time, as long as none
// of them is below 14, where the control bytes are.
size_t CellsBeforeControl(std::string_view bytes, size_t at, size_t most) {
  size_t end = std::min(bytes.size(), at + most);
  size_t n = at;
  for (; n + 8 <= end; n += 8) {
    uint64_t word;
    std::memcpy(&word, bytes.data() + n, 8);
    if (((word - 0x0E0E0E0E0E0E0E0EULL) & ~word & 0x8080808080808080ULL) != 0) break;
  }
  while (n < end && !IsControl(bytes[n])) ++n;
  return n - at;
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
  size_t at = 0;
  while (at < bytes.size()) {
    // The cells short of the row's last column are copied at once; a
    // control byte and the last column, where the cursor wraps, go one by
    // one.
    size_t run = CellsBeforeControl(bytes, at, static_cast<size_t>(kScreenColumns - screen.column));
    std::copy_n(bytes.data() + at, run, screen.cells[screen.row - 1].data() + screen.column - 1);
    screen.column += static_cast<int>(run);
    at += run;
    if (at < bytes.size()) ScreenPut(screen, static_cast<uint8_t>(bytes[at++]));
  }
}
