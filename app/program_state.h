// What the program keeps between two screens: the console, its program
// half (IoStatus and the input line) and the file handles that live for the
// whole run, each layer's in one value. One fresh
// start of a run serves the program's entry, the tests, the fuzzers and the
// benchmarks.
#ifndef VELMORA_APP_PROGRAM_STATE_H_
#define VELMORA_APP_PROGRAM_STATE_H_

#include "console/terminal/console_device.h"

// Closes every program-wide file that is open, as the end of the process
// does after a stop.
void CloseProgramFiles();

// The state of a new run on `device`: every file closed and bound to its
// name, a blank screen with no keys waiting, no failure pending and no
// input line. Can stop the program: a device that cannot take the screen
// and keyboard.
void ResetProgram(ConsoleDevice& device);

#endif  // VELMORA_APP_PROGRAM_STATE_H_
