#include "console/platform/console.h"

#include <algorithm>
#include <deque>

#include "console/platform/key_chars.h"

namespace {

ConsoleDevice* device = nullptr;
ScreenModel screen;
std::deque<int> keys;
bool shown = true;     // the device shows the screen as it stands
int device_error = 0;  // the first failed write; the screen is lost after it
void (*before_waiting)() = nullptr;

void LetGoBeforeWaiting() {
  if (before_waiting != nullptr) before_waiting();
}

void Present() {
  if (shown) return;
  shown = true;
  int error = device->Show(screen);
  if (device_error == 0) device_error = error;
}

// The break key acts at the first key read or screen write once it is the
// next key to be read; keys typed ahead of it are read first, as typed.
void BreakIfPending() {
  if (!keys.empty() && keys.front() == kKeyBreak) BreakStop();
}

// Waiting for a key that will never come ends the program as at break; a
// look without waiting only takes what has arrived.
void PumpKeys(bool wait) {
  if (!device->Pump(keys, wait) && wait) BreakStop();
  BreakIfPending();
}

}  // namespace

void InitConsole(ConsoleDevice& console_device) {
  device = &console_device;
  screen = ScreenModel();
  keys.clear();
  shown = false;
  device_error = 0;
}

void ClearScreen() {
  ScreenClear(screen);
  shown = false;
}

void MoveCursor(int column, int row) {
  ScreenMoveCursor(screen, column, row);
  shown = false;
}

int CursorColumn() { return screen.column; }
int CursorRow() { return screen.row; }

bool KeyWaiting() {
  if (keys.empty()) PumpKeys(false);
  BreakIfPending();
  return !keys.empty();
}

void AwaitKey() {
  BreakIfPending();
  if (!keys.empty()) return;
  Present();
  LetGoBeforeWaiting();
  while (keys.empty()) PumpKeys(true);
}

void SetBeforeWaiting(void (*let_go)()) { before_waiting = let_go; }

void WaitForOthers(int ms) {
  Present();
  LetGoBeforeWaiting();
  device->Pause(ms);
  PumpKeys(false);
  if (std::find(keys.begin(), keys.end(), kKeyBreak) != keys.end()) BreakStop();
}

int NextKeyChar() {
  for (;;) {
    AwaitKey();
    int key = keys.front();
    keys.pop_front();
    if (key != kKeyWithoutChar) return key;
  }
}

void DropKey() {
  AwaitKey();
  keys.pop_front();
}

int ConsoleOut(std::string_view text) {
  PumpKeys(false);
  ScreenWrite(screen, text);
  shown = false;
  Present();
  return device_error;
}

void BreakStop() {
  keys.clear();
  ConsoleFinalOut("^C\r\n");
  throw ProgramStop{255};
}

void ConsoleFinalOut(std::string_view text) {
  ScreenWrite(screen, text);
  shown = false;
  Present();
}

const ScreenModel& ConsoleScreen() { return screen; }
