// The fewest bytes that any drawing could send to turn a terminal's picture
// into a screen, by the usual VT100 means: the cells' UTF-8, the moves CUP,
// CHA, CR, LF and BS, the erases EL and ED (to the end, or the whole
// screen), and cells sent again. The changed cells are taken from the top
// left to the bottom right; within that order every way of moving,
// erasing and writing is tried, by a search written apart from the
// program's own renderer, so that the renderer can be measured against it.
#ifndef VELMORA_TESTS_SUPPORT_FEWEST_BYTES_H_
#define VELMORA_TESTS_SUPPORT_FEWEST_BYTES_H_

#include <cstddef>

#include "console/terminal/screen_diff.h"
#include "console/terminal/screen_model.h"

// From `front` (all of it unknown, the cursor too, when it is not known) to
// `back`, its cells and its cursor, with autowrap off.
size_t FewestBytes(const TerminalPicture& front, const ScreenModel& back);

#endif  // VELMORA_TESTS_SUPPORT_FEWEST_BYTES_H_
