// The text console: one screen and one keyboard, shown and read through a
// ConsoleDevice. Columns and rows count from 1 at the top left.
#ifndef VELMORA_CONSOLE_PLATFORM_CONSOLE_H_
#define VELMORA_CONSOLE_PLATFORM_CONSOLE_H_

#include <string>
#include <string_view>

#include "console/platform/console_device.h"
#include "console/platform/screen_model.h"

// Thrown to end the program at once, by the break key or the failure stop;
// only the program's entry and the tests catch it.
struct ProgramStop {
  int exit_code;
};

// Binds the console to `device` with a blank screen and no keys waiting.
void InitConsole(ConsoleDevice& device);

void ClearScreen();
void MoveCursor(int column, int row);
int CursorColumn();
int CursorRow();

// True when a key waits to be read, one pressed that gives no character
// included; never waits.
bool KeyWaiting();

// Waits until a key waits to be read, without taking it.
void AwaitKey();

// Waits for a key character and takes it, with no echo: 0..255, an extended
// key as a zero and then its scan code. Keys that give no character are
// dropped on the way.
int NextKeyChar();

// Waits for a key and takes it, whatever it is: one character, of an
// extended key its zero only, or a key that gives no character.
void DropKey();

// One write to the screen, shown when it returns. Returns 0, or the error
// number of the device's first failed write.
int ConsoleOut(std::string_view text);

// Takes one line typed at the keyboard into `line`, ended by CR LF, echoing
// as it goes. Returns 0, or the error number of a failed echo.
int ConsoleIn(std::string& line);

// Ends the program as the break key does, with the "^C" shown.
[[noreturn]] void BreakStop();

// Puts `text` on the screen when the program is about to end, whatever the
// state of the input.
void ConsoleFinalOut(std::string_view text);

// The screen as the program has written it.
const ScreenModel& ConsoleScreen();

#endif  // VELMORA_CONSOLE_PLATFORM_CONSOLE_H_
