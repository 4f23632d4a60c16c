// Fuzz input as keys on the scripted console, and a fresh console for each
// input, so that nothing of one input reaches the next.
#ifndef VELMORA_FUZZ_SCRIPTED_CONSOLE_H_
#define VELMORA_FUZZ_SCRIPTED_CONSOLE_H_

#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/screen_model.h"
#include "tests/support/scripted_device.h"

// One key per byte; byte 3 (Ctrl-C) is the break key, as the terminal's key
// decoder gives it.
std::vector<int> KeysFromBytes(std::string_view bytes);

// A new run of the program on `device` (ResetProgram) with `keys` queued.
void StartConsole(ScriptedDevice& device, const std::vector<int>& keys);

// All cells of the screen, row after row: a text that wraps onto the next
// row stays in one piece here.
std::string ScreenCells(const ScreenModel& screen);

#endif  // VELMORA_FUZZ_SCRIPTED_CONSOLE_H_
