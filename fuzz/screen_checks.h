// The screen model and its drawing on a terminal, checked against the
// reference screen and the reference terminal.
#ifndef VELMORA_FUZZ_SCREEN_CHECKS_H_
#define VELMORA_FUZZ_SCREEN_CHECKS_H_

#include <string_view>

#include "console/terminal/screen_diff.h"
#include "console/terminal/screen_model.h"

// Writes `input` to `screen` byte by byte: the cursor must stay on the 80x25
// screen and follow the reference screen, whose cells it must end with.
// `halfway` gets the screen as it stood after half of the bytes.
void CheckScreenModel(std::string_view input, ScreenModel& screen, ScreenModel& halfway);

// Draws `back` over `front`: run on the reference terminal, the drawing must
// give the glyph of every cell of `back` and its cursor; leave in `front`
// the cells of `back` and the terminal's cursor; and have nothing left to
// send when drawn again.
void CheckDrawing(TerminalPicture& front, const ScreenModel& back);

// A screen that the program could never write: every cell straight from the
// input, control bytes included. `input` must not be empty.
ScreenModel ScreenOfInput(std::string_view input);

#endif  // VELMORA_FUZZ_SCREEN_CHECKS_H_
