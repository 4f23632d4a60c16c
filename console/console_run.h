// What the console's program half keeps for one run of the program: the
// error number of the failed operation that is pending, and the input line
// that the fields read. A run starts from a fresh value (StartConsoleRun),
// so nothing of an earlier run can be left over.
#ifndef VELMORA_CONSOLE_CONSOLE_RUN_H_
#define VELMORA_CONSOLE_CONSOLE_RUN_H_

#include <cstddef>
#include <string>

#include "console/platform/error_number.h"

struct ConsoleRun {
  ErrorNumber IoStatus = ErrorNumber::kNone;  // the failure pending (io_check.h)
  std::string line;                           // the line ConsoleIn gave last
  size_t position = 0;                        // how far the fields have read it
};

extern ConsoleRun console_run;

void StartConsoleRun();

#endif  // VELMORA_CONSOLE_CONSOLE_RUN_H_
