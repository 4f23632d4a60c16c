#include "console/terminal/console.h"

#include <cstdio>

#include "console/terminal/key_chars.h"

namespace {

// What the console keeps for one run: a fresh value at each InitConsole.
struct ConsoleState {
  ConsoleDevice* device = nullptr;
  ScreenModel screen;
  KeyQueue keys;
};
ConsoleState console;
ConsoleDevice*& device = console.device;
ScreenModel& screen = console.screen;
KeyQueue& keys = console.keys;

// How the layers above let go of what they hold only while they read: set
// once for the whole program, not for a run.
void (*before_waiting)() = nullptr;

void LetGoBeforeWaiting() {
  if (before_waiting != nullptr) before_waiting();
}

// The device's watch over a wait for another window, ended however the wait
// ends, a stop on the way included.
class WatchedWait {
 public:
  explicit WatchedWait(ConsoleDevice* watching) : device_(watching) {}
  WatchedWait(const WatchedWait&) = delete;
  WatchedWait& operator=(const WatchedWait&) = delete;
  ~WatchedWait() { device_->Unwatch(); }

 private:
  ConsoleDevice* device_;
};

// The break key acts at the first key read or screen write once it is the
// next key to be read; keys typed ahead of it are read first, as typed.
void BreakIfPending() {
  if (!keys.empty() && keys.front() == kKeyBreak) BreakStop();
}

// What the program shows as it ends; a drawing that fails now has no one
// left to hear of it.
void FinalOut(std::string_view text) {
  ScreenWrite(screen, text);
  (void)device->ShowLast(screen);
}

// Takes the keys that have arrived, without waiting, and draws the screen
// when none is there: a key that waits is taken with no drawing of its own,
// so keys typed ahead or piped in draw only where the program catches up
// with them. Input that has ended is found by the wait that follows.
void LookAtKeyboard() {
  BreakIfPending();
  if (keys.empty()) (void)device->Pump(keys, false);
  BreakIfPending();
  if (keys.empty()) DrawScreen(kDrawForKey);
}

}  // namespace

void InitConsole(ConsoleDevice& console_device) {
  console = ConsoleState{&console_device, ScreenModel(), KeyQueue()};
  if (ErrorNumber error = device->Start(); error != ErrorNumber::kNone) {
    FailureStop(error, kStartTerminal);
  }
}

void ClearScreen() { ScreenClear(screen); }

void MoveCursor(int column, int row) { ScreenMoveCursor(screen, column, row); }

int CursorColumn() { return screen.column; }
int CursorRow() { return screen.row; }

bool KeyWaiting() {
  LookAtKeyboard();
  return !keys.empty();
}

void AwaitKey() {
  LookAtKeyboard();
  if (keys.empty()) LetGoBeforeWaiting();
  while (keys.empty()) {
    // Waiting for a key that will never come ends the program as at break.
    if (!device->Pump(keys, true)) BreakStop();
    BreakIfPending();
    if (keys.empty()) DrawScreen(kDrawForKey);  // woken by news: the picture may be lost
  }
}

void SetBeforeWaiting(void (*let_go)()) { before_waiting = let_go; }

void WaitForOthers(const std::function<bool()>& wait, CheckPlace where) {
  for (bool done = false; !done;) {
    DrawScreen(where);
    LetGoBeforeWaiting();
    if (ErrorNumber error = device->Watch(!keys.full()); error != ErrorNumber::kNone) {
      FailureStop(error, where);
    }
    {
      WatchedWait watched(device);
      done = wait();
    }
    (void)device->Pump(keys, false);  // input that has ended is found by the next wait for a key
    if (keys.Holds(kKeyBreak)) BreakStop();
  }
}

int NextKeyChar() {
  for (;;) {
    AwaitKey();
    int key = keys.front();
    keys.pop();
    if (key != kKeyWithoutChar) return key;
  }
}

void DropKey() {
  AwaitKey();
  keys.pop();
}

void ConsoleOut(std::string_view text) {
  BreakIfPending();
  ScreenWrite(screen, text);
}

void DrawScreen(CheckPlace where) {
  if (ErrorNumber error = device->Show(screen); error != ErrorNumber::kNone) {
    FailureStop(error, where);
  }
}

void DrawLastScreen(CheckPlace where) {
  if (ErrorNumber error = device->ShowLast(screen); error != ErrorNumber::kNone) {
    FailureStop(error, where);
  }
}

void BreakStop() {
  keys.clear();
  FinalOut("^C\r\n");
  throw ProgramStop{255};
}

void FailureStop(ErrorNumber error, CheckPlace where) {
  char number[8];
  std::snprintf(number, sizeof number, "%03d", ExitCodeOf(error));
  FinalOut(std::string("Runtime error ") + number + " at " + CheckLocation(where) + ".\r\n");
  throw ProgramStop{ExitCodeOf(error)};
}
