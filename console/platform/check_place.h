// Where in the source an operation is checked, and the location text that
// a failure report gives for it.
#ifndef VELMORA_CONSOLE_PLATFORM_CHECK_PLACE_H_
#define VELMORA_CONSOLE_PLATFORM_CHECK_PLACE_H_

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

// The location text of a check: the source file's number and the line, as
// two groups of four uppercase hexadecimal digits.
std::string CheckLocation(const CheckPlace& where);

#endif  // VELMORA_CONSOLE_PLATFORM_CHECK_PLACE_H_
