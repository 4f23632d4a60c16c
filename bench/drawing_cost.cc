// The instructions of drawing each screen change of a session, counted by
// valgrind's callgrind: the session runs in the process on a scripted
// console over the sample base, each screen it shows is kept, and then each
// is drawn over the one before with only the drawing counted, one dump of
// the counts for each change, named by its number and what it is.
//
//   valgrind --tool=callgrind --collect-atstart=no bench_drawing_cost FOLDER
//
// FOLDER holds the sample base (velmora-sample). Nothing is timed.
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "console/terminal/screen_diff.h"
#include "tests/support/scripted_device.h"

namespace {

// A scripted console that keeps every screen it shows, once.
class KeptScreens : public ScriptedDevice {
 public:
  ErrorNumber Show(const ScreenModel& screen) override {
    if (screens.empty() || screens.back().cells != screen.cells ||
        screens.back().row != screen.row || screens.back().column != screen.column) {
      screens.push_back(screen);
    }
    return ScriptedDevice::Show(screen);
  }
  std::vector<ScreenModel> screens;
};

// The keys of the session, and what each screen shown in turn is. The 40
// sample trains make two full list pages and one of 4.
constexpr char kKeys[] = "1   37";
constexpr const char* kChanges[] = {
    "menu at start-up",
    "full list page over the menu",
    "list page over a list page",
    "last list page (4 rows) over a full page",
    "menu again after the list",
    "train number prompt under the menu",
    "one typed key",
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || chdir(argv[1]) != 0) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 1;
  }
  KeptScreens device;
  device.Type(kKeys);
  RunVelmora(device);  // ends when the keys run out
  TerminalPicture front;
  for (size_t i = 0; i < device.screens.size() && i < std::size(kChanges); ++i) {
    CALLGRIND_TOGGLE_COLLECT;
    std::string sent = RenderDiff(front, device.screens[i]);
    CALLGRIND_TOGGLE_COLLECT;
    char name[64];
    std::snprintf(name, sizeof name, "%02zu %s", i, kChanges[i]);
    CALLGRIND_DUMP_STATS_AT(name);
  }
  return 0;
}
