// The one failure policy of the program: a failed console or file operation
// leaves its error number in IoStatus, and the check after it ends the
// program with a failure report and that number as exit code.
#ifndef VELMORA_CONSOLE_IO_CHECK_H_
#define VELMORA_CONSOLE_IO_CHECK_H_

#include <cstdint>
#include <string>

// The place of a check in the source. As a default argument, Here() gives
// the caller's file and line; these builtins serve every compiler the
// program is built with, std::source_location not yet.
struct CheckPlace {
  const char* file;
  unsigned line;
};

constexpr CheckPlace Here(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
  return {file, line};
}

// The error number of the last failed operation; 0 while nothing has failed.
// Text reads and writes do nothing while it is not 0.
extern uint16_t IoStatus;

// Returns when IoStatus is 0; otherwise writes "Runtime error NNN at
// XXXX:XXXX." at the cursor and ends the program with IoStatus as exit code.
// The location names the place of the call, the same every time it fails.
// Can stop the program.
void CheckIo(CheckPlace where = Here());

// The outcome of one file operation: its error number, 0 for success, goes to
// IoStatus and is checked at once. Can stop the program.
void CheckResult(uint16_t error, CheckPlace where = Here());

// The location text of a check: the source file's number and the line, as
// two groups of four uppercase hexadecimal digits.
std::string CheckLocation(const CheckPlace& where);

#endif  // VELMORA_CONSOLE_IO_CHECK_H_
