// velmora: the ticket office for trains, on the terminal it is started in.
#include <signal.h>

#include <cstdlib>

#include "app/main_menu.h"
#include "console/platform/terminal_device.h"

// What the C++ runtime does with an exception that nobody catches, in place
// of its own, which prints the exception's type through a demangler that
// would be a quarter of the program's code; the name is the runtime's. The
// program catches every exception it throws (ProgramStop), so only a fault
// in it could come here, and it ends as a fault does: SIGABRT, whose
// handler gives the terminal back.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }  // NOLINT(bugprone-reserved-identifier)
}  // namespace __gnu_cxx

int main() {
  // A file grown past its limit must fail its write with "disk full", not
  // kill the program halfway through a record.
  signal(SIGXFSZ, SIG_IGN);
  int exit_code = 0;
  {
    TerminalDevice terminal;
    exit_code = RunVelmora(terminal);
  }
  return exit_code;
}
