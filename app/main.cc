// velmora: the ticket office for trains, on the terminal it is started in.
#include <signal.h>

#include "app/main_menu.h"
#include "console/platform/terminal_device.h"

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
