// The one failure policy of the program: a failed console or file operation
// leaves its error number in the console run's IoStatus (console_run.h),
// kNone while nothing has failed, and the check after it ends the program
// with a failure report and that number as exit code. Text reads and writes
// do nothing while a failure is pending.
#ifndef VELMORA_CONSOLE_IO_CHECK_H_
#define VELMORA_CONSOLE_IO_CHECK_H_

#include "console/console_run.h"
#include "console/platform/check_place.h"
#include "console/platform/error_number.h"

// Returns when IoStatus is kNone; otherwise the failure stop (FailureStop): the
// report "Runtime error NNN at XXXX:XXXX." at the cursor, and IoStatus as
// exit code. The location names the place of the call, the same every time
// it fails. Can stop the program.
void CheckIo(CheckPlace where);

// The outcome of one file operation: its error number, kNone for success,
// goes to IoStatus and is checked at once. Can stop the program.
void CheckResult(ErrorNumber error, CheckPlace where);

#endif  // VELMORA_CONSOLE_IO_CHECK_H_
