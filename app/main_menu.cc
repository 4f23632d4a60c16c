#include "app/main_menu.h"

#include <string>

#include "app/program_state.h"
#include "console/helpers.h"
#include "console/key_prompts.h"
#include "console/output.h"
#include "console/platform/console.h"
#include "console/platform/key_chars.h"
#include "screens/add_records.h"
#include "screens/book_ticket.h"
#include "screens/show_details.h"
#include "screens/view_base.h"

namespace {

constexpr char kTitle[] = "Velmora v1.0\r\n(c) Velmora ticket office software";

const KeySet MenuKeys = MakeKeySet({kKeyEsc, '0', '1', '2', '3', '4'});

}  // namespace

void MainMenu() {
  for (;;) {
    ClearScreen();
    WriteScreen(std::string(kTitle) + kLineEnd);
    WriteScreen(kLineEnd);
    WriteScreen(std::string("Main menu") + kLineEnd);
    WriteScreen(kLineEnd);
    WriteScreen(std::string("1. View base") + kLineEnd);
    WriteScreen(std::string("2. Add records") + kLineEnd);
    WriteScreen(std::string("3. Details") + kLineEnd);
    WriteScreen(std::string("4. Booking") + kLineEnd);
    WriteScreen(std::string("0. Exit") + kLineEnd);
    switch (GetKeyInSet(MenuKeys)) {
      case '1': ViewBase(); break;
      case '2': AddRecords(); break;
      case '3': ShowDetails(); break;
      case '4': BookTicket(); break;
      default: return;
    }
    WaitAnyKey();
  }
}

int RunVelmora(ConsoleDevice& device) {
  ResetProgram(device);
  try {
    MainMenu();
    ClearScreen();
    WriteScreen(std::string("Good bye") + kLineEnd);
  } catch (const ProgramStop& stop) {
    return stop.exit_code;
  }
  return 0;
}
