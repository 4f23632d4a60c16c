#include "app/main_menu.h"

#include <string>
#include <string_view>

#include "app/program_state.h"
#include "console/helpers.h"
#include "console/key_prompts.h"
#include "console/output.h"
#include "console/terminal/console.h"
#include "console/terminal/key_chars.h"
#include "screens/add_records.h"
#include "screens/book_ticket.h"
#include "screens/show_details.h"
#include "screens/view_base.h"

namespace {

constexpr char kTitle[] = "Velmora v1.0\r\n(c) Velmora ticket office software";

using Screen = void (*)();

// One line of the menu: the key that chooses it, its text, and the screen it
// runs. Exit runs none and leaves the menu.
struct MenuItem {
  unsigned char key;
  std::string_view line;
  Screen screen;
};

// The menu's lines in the order shown. A new screen is one more row, above
// Exit; the keys and the dispatch follow from here.
constexpr MenuItem kMenuItems[] = {
    {'1', "1. View base", ViewBase},  {'2', "2. Add records", AddRecords},
    {'3', "3. Details", ShowDetails}, {'4', "4. Booking", BookTicket},
    {'0', "0. Exit", nullptr},
};

// Esc, which leaves the menu as Exit does, and the key of every line.
KeySet MakeMenuKeys() {
  KeySet keys = MakeKeySet({kKeyEsc});
  for (const MenuItem& item : kMenuItems) keys.set(item.key);
  return keys;
}

const KeySet MenuKeys = MakeMenuKeys();

// The screen that a key of MenuKeys chooses; none for Exit and Esc.
Screen ScreenOfKey(int key) {
  for (const MenuItem& item : kMenuItems) {
    if (item.key == key) return item.screen;
  }
  return nullptr;
}

}  // namespace

void MainMenu() {
  for (;;) {
    ClearScreen();
    WriteScreen(std::string(kTitle) + kLineEnd, kMenuTitle);
    WriteScreen(kLineEnd, kMenuTitleGap);
    WriteScreen(std::string("Main menu") + kLineEnd, kMenuHeading);
    WriteScreen(kLineEnd, kMenuHeadingGap);
    for (const MenuItem& item : kMenuItems) {
      WriteScreen(std::string(item.line) + kLineEnd, kMenuLine);
    }
    Screen screen = ScreenOfKey(GetKeyInSet(MenuKeys));
    if (screen == nullptr) return;
    screen();
    WaitAnyKey();
  }
}

int RunVelmora(ConsoleDevice& device) {
  try {
    ResetProgram(device);
    MainMenu();
    ClearScreen();
    WriteScreen(std::string("Good bye") + kLineEnd, kGoodBye);
    DrawLastScreen(kDrawGoodBye);
  } catch (const ProgramStop& stop) {
    return stop.exit_code;
  }
  return 0;
}
