// What must hold after any whole program run, whatever was in the folder
// and whatever was typed.
#ifndef VELMORA_FUZZ_SESSION_CHECKS_H_
#define VELMORA_FUZZ_SESSION_CHECKS_H_

#include <optional>
#include <string>

#include "console/terminal/screen_model.h"
#include "fuzz/session_input.h"

// The exit code is 0, 255 or an error number the program can meet, the one
// a missing, cut-short or read-only file explains; the screen shows the way
// the program ended.
void CheckExit(int exit_code, const SessionInput& before, const ScreenModel& screen);

// kovra.dat changed only by seats taken off booked trains, one a ticket,
// and by records added after its last whole record; kovra.txt only by whole
// tickets for trains of the base.
void CheckFiles(const SessionInput& before, const std::optional<std::string>& dat,
                const std::optional<std::string>& txt);

#endif  // VELMORA_FUZZ_SESSION_CHECKS_H_
