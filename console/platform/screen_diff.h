// Drawing the screen model on a terminal by sending only what changed.
#ifndef VELMORA_CONSOLE_PLATFORM_SCREEN_DIFF_H_
#define VELMORA_CONSOLE_PLATFORM_SCREEN_DIFF_H_

#include <string>

#include "console/platform/screen_model.h"

// What the terminal shows, as far as it was drawn from here: its cells and
// where its cursor stands.
struct TerminalPicture {
  ScreenModel shown;
  bool known = false;  // false: the terminal's content is unknown
};

// The bytes that bring the terminal from `front` to `back`: the changed
// cells as UTF-8, with cursor moves between them, then the cursor placed.
// An unknown front is cleared and drawn whole. Expects autowrap off.
// Afterwards `front` is `back`.
std::string RenderDiff(TerminalPicture& front, const ScreenModel& back);

#endif  // VELMORA_CONSOLE_PLATFORM_SCREEN_DIFF_H_
