// When the screen reaches the terminal: at the drawing points only (where
// the program would wait for a key, a sync of a file, a stop), never
// between two writes nor for a key that is there already; and what a
// drawing that fails does there.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "app/program_state.h"
#include "console/output.h"
#include "console/terminal/console.h"
#include "tests/support/screen_rows.h"
#include "tests/support/scripted_device.h"
#include "tests/unit/console_fixture.h"
#include "tests/unit/train_bytes.h"

namespace {

bool SameScreen(const ScreenModel& a, const ScreenModel& b) {
  return a.cells == b.cells && a.row == b.row && a.column == b.column;
}

// A scripted console that keeps every screen it is shown, and whose writes
// fail with `fail_with` once the keys it was given are all taken: the
// first drawing after the last key.
class WatchedDevice : public ScriptedDevice {
 public:
  ErrorNumber Show(const ScreenModel& screen) override {
    screens.push_back(screen);
    keys_left_at.push_back(keys_left());
    ErrorNumber error = ScriptedDevice::Show(screen);
    if (keys_left() != 0 || fail_with == ErrorNumber::kNone) return error;
    if (pumps_at_failure < 0) pumps_at_failure = pumps;
    return fail_with;
  }
  bool Pump(KeyQueue& keys, bool wait) override {
    ++pumps;
    waits += wait;
    return ScriptedDevice::Pump(keys, wait);
  }

  // The screens shown, those that showed no change left out.
  std::vector<ScreenModel> Drawn() const {
    std::vector<ScreenModel> drawn;
    for (const ScreenModel& screen : screens) {
      if (drawn.empty() || !SameScreen(drawn.back(), screen)) drawn.push_back(screen);
    }
    return drawn;
  }

  std::vector<ScreenModel> screens;
  std::vector<size_t> keys_left_at;  // of each screen shown, the keys not yet given
  int pumps = 0;
  int waits = 0;  // of the pumps, those that waited for a key
  ErrorNumber fail_with = ErrorNumber::kNone;
  int pumps_at_failure = -1;
};

constexpr char kEntryKeys[] =
    "2"
    "55\rKazan\r820\r11:30\r6:15\r70\r12\r";
constexpr char kBookingKeys[] =
    "4"
    "123\rIvan\r4510 1\r12\r";

class DrawingPointsTest : public ConsoleTest {
 protected:
  int RunOn(WatchedDevice& watched) { return RunVelmora(watched); }
};

// A drawing whose write fails is the failure stop, at once, with the
// write's error number: no key is read after it, and a train or ticket
// whose write was to follow is not written.
TEST_F(DrawingPointsTest, ADrawingThatFailsStopsThereWithItsNumber) {
  const struct {
    const char* where;
    std::string keys;
    ErrorNumber error;
  } cases[] = {
      {"the menu", "", ErrorNumber::kWriteFault},
      {"the train number field", "3", ErrorNumber::kGeneralFailure},
      {"the sync before a new train is written", kEntryKeys, ErrorNumber::kDiskWrite},
      {"the sync before a ticket is written", kBookingKeys, ErrorNumber::kWriteFault},
  };
  for (const auto& c : cases) {
    WriteFile("kovra.dat", Records({MakeTrain(123)}));
    if (Exists("kovra.txt")) std::remove("kovra.txt");
    WatchedDevice watched;
    watched.fail_with = c.error;
    watched.Type(c.keys);
    EXPECT_EQ(RunOn(watched), ExitCodeOf(c.error)) << c.where;
    EXPECT_EQ(watched.pumps, watched.pumps_at_failure) << c.where;
    // The report, on the screen the failed drawing was to show.
    const ScreenModel& last = watched.screens.back();
    EXPECT_NE(ScreenRowText(last, last.row - 1).find("Runtime error "), std::string::npos)
        << c.where;
    EXPECT_EQ(ReadFile("kovra.dat"), Records({MakeTrain(123)})) << c.where;
    EXPECT_FALSE(Exists("kovra.txt") && !ReadFile("kovra.txt").empty()) << c.where;
    CloseProgramFiles();
  }
}

TEST_F(DrawingPointsTest, NoKeyIsAwaitedOnceADrawingHasFailed) {
  WatchedDevice watched;
  watched.fail_with = ErrorNumber::kWriteFault;
  EXPECT_EQ(RunOn(watched), 160);
  EXPECT_EQ(watched.waits, 0);  // the menu was never drawn, so no key was awaited
  EXPECT_EQ(watched.pumps, watched.pumps_at_failure);
}

// Keys typed ahead, all there at once as piped keys are, are taken with no
// drawing of their own: the screen is drawn where the program would wait,
// before each of the two trains is written, and at the end. Each screen it
// draws is one that keys typed one at a time, each awaited with the screen
// drawn, see too, in the same order, and the last is the same.
TEST_F(DrawingPointsTest, KeysTypedAheadDrawOnlyWhereTheProgramWouldWait) {
  std::string keys = std::string("1 ") + " " + kEntryKeys +
                     "y"
                     "56\rTver\r167\r2:30\r23:45\r15\r300\r" +
                     "n " + "3123\r " + "0";
  std::vector<ScreenModel> drawn[2];
  for (bool ahead : {false, true}) {
    WriteFile("kovra.dat", Records({MakeTrain(123)}) + std::string(17 * 35, '\0'));
    WatchedDevice watched;
    watched.typed_ahead = ahead;
    watched.Type(keys);
    EXPECT_EQ(RunOn(watched), 0);
    drawn[ahead] = watched.Drawn();
    CloseProgramFiles();
  }
  EXPECT_EQ(drawn[true].size(), 3u);
  EXPECT_GT(drawn[false].size(), keys.size() / 2);  // one at a time: about one a key
  size_t at = 0;
  for (size_t i = 0; i < drawn[true].size(); ++i, ++at) {
    while (at < drawn[false].size() && !SameScreen(drawn[true][i], drawn[false][at])) ++at;
    EXPECT_LT(at, drawn[false].size()) << "typed ahead, screen " << i << " is never seen so";
  }
  ASSERT_FALSE(drawn[true].empty());
  EXPECT_TRUE(SameScreen(drawn[true].back(), drawn[false].back()));
}

// Write statements with no wait between them only change the screen: the
// list draws its page once, at the pause, never row by row.
TEST_F(DrawingPointsTest, NothingIsDrawnBetweenTwoWrites) {
  WatchedDevice watched;
  ResetProgram(watched);
  WriteScreen("one", kInTest);
  WriteScreen("\r\ntwo", kInTest);
  ClearScreen();
  WriteScreen("three", kInTest);
  EXPECT_TRUE(watched.screens.empty());
  DrawScreen(kInTest);
  ASSERT_EQ(watched.screens.size(), 1u);
  EXPECT_EQ(ScreenRowText(watched.screens[0], 1), "three");

  WriteFile("kovra.dat", Records({MakeTrain(100), MakeTrain(101)}) + std::string(16 * 35, '\0'));
  WatchedDevice listed;
  listed.Type("1");
  EXPECT_EQ(RunOn(listed), 255);
  // The menu, the full page at its pause, and the ^C when the keys ran out.
  std::vector<ScreenModel> drawn = listed.Drawn();
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(ScreenRowText(drawn[1], 22).substr(0, 13), " 17|      0 |");
  EXPECT_EQ(ScreenRowText(drawn[1], 24), "Press any key to continue");
  EXPECT_EQ(ScreenRowText(drawn[2], 24), "Press any key to continue^C");
}

// The screen as every sync found it, checked from the syncs themselves,
// and what each synced: a file by its name, the folder as ".".
struct SyncWatch {
  const ScriptedDevice* device = nullptr;
  int syncs = 0;
  int undrawn = 0;
  std::vector<std::string> synced;
};
SyncWatch sync_watch;

std::string SyncedName(int fd) {
  char target[4096];
  char here[4096];
  ssize_t size = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target);
  if (size < 0 || getcwd(here, sizeof here) == nullptr) return "?";
  std::string path(target, static_cast<size_t>(size));
  return path == here ? "." : path.substr(path.rfind('/') + 1);
}

void NoteSync(int fd) {
  if (sync_watch.device == nullptr) return;
  ++sync_watch.syncs;
  sync_watch.synced.push_back(SyncedName(fd));
  // Drawn now, the screen changes only if it was not drawn before the sync.
  ScreenModel shown = sync_watch.device->shown;
  DrawScreen(kInTest);
  if (!SameScreen(shown, sync_watch.device->shown)) ++sync_watch.undrawn;
}

// A sync may wait for the disk: it never comes with a screen that the
// terminal does not show yet.
TEST_F(DrawingPointsTest, NoSyncHappensWithAnUndrawnScreen) {
  WriteFile("kovra.dat", Records({MakeTrain(123)}));
  sync_watch = {&device, 0, 0, {}};
  device.Type(std::string(kEntryKeys) + "y" + "56\rTver\r167\r2:30\r23:45\r15\r300\rn " +
              kBookingKeys + " 0");
  EXPECT_EQ(RunProgram(), 0);
  SyncWatch seen = sync_watch;
  sync_watch = {};
  EXPECT_GE(seen.syncs, 4);  // two trains, the log's folder and the ticket
  EXPECT_EQ(seen.undrawn, 0);
}

// A ticket goes into a log that holds nothing only once the log's name is
// on the disk, whichever window made the log: its folder is synced first.
// Into a log that holds text already, whose name went on the disk before
// it, the ticket goes with no sync of the folder first. The first booking
// makes the side file too, which stays in place: the later ones make no
// name of their own.
TEST_F(DrawingPointsTest, ATicketIntoALogThatHoldsNothingFollowsASyncOfItsFolder) {
  const struct {
    const char* log;
    bool there, holds_text, folder_first;
  } cases[] = {
      {"none yet", false, false, true},
      {"one another window has just made", true, false, true},
      {"one that holds text", true, true, false},
  };
  for (const auto& c : cases) {
    WriteFile("kovra.dat", Records({MakeTrain(123)}));
    if (c.there) WriteFile("kovra.txt", c.holds_text ? "Tickets of the old office\r\n" : "");
    if (!c.there) std::remove("kovra.txt");
    sync_watch = {&device, 0, 0, {}};
    device.Type(std::string(kBookingKeys) + " 0");
    EXPECT_EQ(RunProgram(), 0) << c.log;
    std::vector<std::string> synced = sync_watch.synced;
    sync_watch = {};
    auto ticket = std::find(synced.begin(), synced.end(), "kovra.txt");
    ASSERT_NE(ticket, synced.end()) << c.log;
    EXPECT_EQ(std::find(synced.begin(), ticket, ".") != ticket, c.folder_first) << c.log;
    CloseProgramFiles();
  }
}

// Keys piped in are taken from the input as the program needs them, a
// little ahead, never all at once.
TEST_F(DrawingPointsTest, PipedKeysAreTakenAsTheyAreNeeded) {
  WatchedDevice watched;
  watched.typed_ahead = true;
  std::string keys = kEntryKeys;
  for (int more = 0; more < 100; ++more) keys += "y56\rTver\r167\r2:30\r23:45\r15\r300\r";
  watched.Type(keys + "n 0");
  EXPECT_EQ(RunOn(watched), 0);
  // The first drawing is the one before the first train is written, once
  // its keys are taken.
  ASSERT_FALSE(watched.screens.empty());
  size_t given = keys.size() + 3 - watched.keys_left_at[0];
  EXPECT_GE(given, std::string(kEntryKeys).size());
  EXPECT_LE(given - std::string(kEntryKeys).size(), KeyQueue::kRoom);
}

// A console device that cannot take the screen and keyboard stops the
// program before anything else is shown.
TEST_F(DrawingPointsTest, ADeviceThatCannotStartStopsBeforeAnythingIsShown) {
  device.fail_start_with = ErrorNumber::kFileNotOpen;
  device.Type("1");
  EXPECT_EQ(RunProgram(), 103);
  EXPECT_TRUE(Row(1).starts_with("Runtime error 103 at ")) << Row(1);
  EXPECT_EQ(Row(2), "");
  EXPECT_EQ(device.keys_left(), 1u);
}

}  // namespace

// The syncs of the file services, watched: the test binary's own, in front
// of the C library's.
extern "C" int fdatasync(int fd) {
  NoteSync(fd);
  return static_cast<int>(syscall(SYS_fdatasync, fd));
}

extern "C" int fsync(int fd) {
  NoteSync(fd);
  return static_cast<int>(syscall(SYS_fsync, fd));
}
