// What velmora and velmora-sample answer to --help and --version, as GNU
// programs do: the text on standard output and exit code 0, before anything
// else is looked at or made.
#ifndef VELMORA_CONSOLE_PROGRAM_INFO_H_
#define VELMORA_CONSOLE_PROGRAM_INFO_H_

#include <string>
#include <string_view>

// The program's name with the release's version, the copyright and the
// licence, a line each. The version is the one the build is made for
// (project() in CMakeLists.txt).
std::string VersionText(std::string_view program);

// Writes `text` to standard output and gives the exit code: 0, or 1 when it
// could not be written whole (a closed or full output).
int PrintInfo(std::string_view text);

#endif  // VELMORA_CONSOLE_PROGRAM_INFO_H_
