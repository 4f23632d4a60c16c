/*
 * Applies one byte at a time to a grid of cells; LF and the wrap after the last column share the
 * same step down.
 */
#include "fuzz/reference_screen.h"

#include <algorithm>

namespace {

void Down(ReferenceScreen& screen) {
  if (screen.row < kScreenRows) {
    ++screen.row;
    return;
  }
  // The rotation carries the top row to the bottom, where it must be blanked.
  std::rotate(screen.cells.begin(), screen.cells.begin() + 1, screen.cells.end());
  screen.cells.back().fill(' ');
}

}  // namespace

void ReferencePut(ReferenceScreen& screen, uint8_t byte) {
  if (byte == '\r') {
    screen.column = 1;
  } else if (byte == '\n') {
    Down(screen);
  } else if (byte == '\b') {
    screen.column = std::max(1, screen.column - 1);
  } else if (byte == '\a') {
    ++screen.bells;
  } else {
    screen.cells[screen.row - 1][screen.column - 1] = byte;
    if (screen.column == kScreenColumns) {
      screen.column = 1;
      Down(screen);
    } else {
      ++screen.column;
    }
  }
}
