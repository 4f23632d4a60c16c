// The DOS text screen's rules for written bytes, kept apart from the
// program's screen model so that the two can be compared cell by cell.
#ifndef VELMORA_FUZZ_REFERENCE_SCREEN_H_
#define VELMORA_FUZZ_REFERENCE_SCREEN_H_

#include <array>
#include <cstdint>

#include "console/terminal/screen_model.h"

struct ReferenceScreen {
  std::array<std::array<uint8_t, kScreenColumns>, kScreenRows> cells;
  int column = 1;
  int row = 1;
  unsigned bells = 0;

  ReferenceScreen() {
    for (auto& line : cells) line.fill(' ');
  }
};

// CR to column 1, LF one row down (scrolling at the bottom), BS one column
// back but not past column 1, BEL only rings; any other byte fills the cell
// and the cursor moves on, to the next row after the last column.
void ReferencePut(ReferenceScreen& screen, uint8_t byte);

#endif  // VELMORA_FUZZ_REFERENCE_SCREEN_H_
