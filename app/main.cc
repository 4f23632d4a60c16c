// velmora: the ticket office for trains, on the terminal it is started in.
#include <signal.h>

#include <cstdlib>
#include <string_view>

#include "app/main_menu.h"
#include "console/program_info.h"
#include "console/terminal/terminal_device.h"

// What the C++ runtime does with an exception that nobody catches, in place
// of its own, which prints the exception's type through a demangler that
// would be a quarter of the program's code; the name is the runtime's. The
// program catches every exception it throws (ProgramStop), so only a fault
// in it could come here, and it ends as a fault does: SIGABRT, whose
// handler gives the terminal back.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }  // NOLINT(bugprone-reserved-identifier)
}  // namespace __gnu_cxx

namespace {

constexpr std::string_view kUsage =
    "Usage: velmora [--help | --version]\n"
    "The ticket office for trains: run it in a terminal window of at least 80\n"
    "columns and 24 rows, in the folder that holds the base, kovra.dat, and the\n"
    "ticket log, kovra.txt. Any other argument is ignored.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "The keys, the screens and the files: man velmora\n";

}  // namespace

int main(int argc, char** argv) {
  // The program reads no command line but for these two questions, which it
  // answers before the terminal or a file is touched.
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument == "--help") return PrintInfo(kUsage);
    if (argument == "--version") return PrintInfo(VersionText("velmora"));
  }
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
