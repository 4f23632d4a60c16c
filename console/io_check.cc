/*
 * Holds the one console run, whose IoStatus carries a failure from an operation to its check.
 */
#include "console/io_check.h"

#include "console/terminal/console.h"

ConsoleRun console_run;

void StartConsoleRun() { console_run = ConsoleRun{}; }

void CheckResult(ErrorNumber error, CheckPlace where) {
  // Replaces whatever was pending; kNone clears an earlier failure.
  console_run.IoStatus = error;
  CheckIo(where);
}

void CheckIo(CheckPlace where) {
  if (console_run.IoStatus != ErrorNumber::kNone) FailureStop(console_run.IoStatus, where);
}
