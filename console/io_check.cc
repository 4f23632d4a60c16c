/*
 * Keeps the run's state and stops the program on a stored failure.
 */
#include "console/io_check.h"

#include "console/platform/console.h"

ConsoleRun console_run;

// Assigns in place, so the IoStatus reference into console_run stays bound.
void StartConsoleRun() { console_run = ConsoleRun{}; }

void CheckResult(ErrorNumber error, CheckPlace where) {
  IoStatus = error;
  CheckIo(where);
}

void CheckIo(CheckPlace where) {
  if (IoStatus != ErrorNumber::kNone) FailureStop(IoStatus, where);
}
