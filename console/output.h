// Writes to the screen, each one write statement followed by its check.
#ifndef VELMORA_CONSOLE_OUTPUT_H_
#define VELMORA_CONSOLE_OUTPUT_H_

#include <string_view>

#include "console/io_check.h"

// Puts `text` on the screen, unless an earlier failure is pending, then
// checks; the screen is drawn at the next drawing point (console.h). The
// location is that of the caller's statement. Can stop the program.
void WriteScreen(std::string_view text, CheckPlace where);

#endif  // VELMORA_CONSOLE_OUTPUT_H_
