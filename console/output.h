// Writes to the screen, each one write statement followed by its check.
#ifndef VELMORA_CONSOLE_OUTPUT_H_
#define VELMORA_CONSOLE_OUTPUT_H_

#include <source_location>
#include <string_view>

// Puts `text` on the screen, unless an earlier failure is pending, then
// checks. The location is that of the caller's statement.
void WriteScreen(std::string_view text,
                 std::source_location where = std::source_location::current());

#endif  // VELMORA_CONSOLE_OUTPUT_H_
