// The text console: one screen and one keyboard, shown and read through a
// ConsoleDevice. Columns and rows count from 1 at the top left.
//
// When the screen is drawn: writes change the screen as the program holds
// it, and the device shows it when the operator can see it, at the drawing
// points: whenever the program would wait for a key (a look at the
// keyboard that finds none), whenever DrawScreen is called (before a sync
// of a file, a wait for a lock, and at Exit), and at every stop. A prompt is
// on the screen before the program waits for the key or line that answers
// it, which is what "shown when the write returns" is for. A key that is
// there already, typed ahead or piped in, is taken with no drawing of its
// own: between two drawing points nothing reaches the terminal, and nobody
// could see it there.
#ifndef VELMORA_CONSOLE_TERMINAL_CONSOLE_H_
#define VELMORA_CONSOLE_TERMINAL_CONSOLE_H_

#include <functional>
#include <string>
#include <string_view>

#include "console/platform/check_place.h"
#include "console/platform/error_number.h"
#include "console/terminal/console_device.h"
#include "console/terminal/screen_model.h"

// Thrown to end the program at once, by the break key or the failure stop.
// Only the program's entry, the tests, the fuzzers and the benchmarks catch
// it, by its type, never with catch (...). Nothing on its way cleans up:
// what a stop leaves open, the end of the process closes, or the start of
// the next run.
//
// Every function that can throw it, itself or through what it calls, says
// so in its comment with "Can stop the program.": each one that writes to
// the screen, draws it, waits for a key or reads one (a break that is the
// next key, keys that have run out, or a drawing that fails stop the
// program there), and each one that checks an operation (a failure stops
// it at its check).
struct ProgramStop {
  int exit_code;
};

// Binds the console to `device` with a blank screen and no keys waiting,
// and has the device take the screen and keyboard. A device that cannot is
// the failure stop, before anything is shown. Can stop the program.
void InitConsole(ConsoleDevice& device);

void ClearScreen();
void MoveCursor(int column, int row);
int CursorColumn();
int CursorRow();

// Tells whether a key waits to be read, one pressed that gives no
// character included; never waits. When none does, draws the screen. Can
// stop the program.
bool KeyWaiting();

// Waits until a key waits to be read, without taking it; when none does
// yet, draws the screen first. Can stop the program.
void AwaitKey();

// Waits for a key character as AwaitKey does and takes it, with no echo:
// 0..255, an extended key as a zero and then its scan code. Keys that give
// no character are dropped on the way. Can stop the program.
int NextKeyChar();

// Waits for a key as AwaitKey does and takes it, whatever it is: one
// character, of an extended key its zero only, or a key that gives no
// character. Can stop the program.
void DropKey();

// Sets what the program lets go of each time it is about to wait, for a key
// or for another window (WaitForOthers): what it holds only while it reads,
// which nobody else may have to wait for while this window waits.
void SetBeforeWaiting(void (*let_go)());

// Waits at `where` while another window's work goes on: `wait` blocks
// until that work is done, and gives true, or false when keys or news came
// first. The screen is up to date meanwhile, the keys typed are kept as
// type-ahead, and a break typed among them stops the program at once. Can
// stop the program.
void WaitForOthers(const std::function<bool()>& wait, CheckPlace where);

// One write to the screen; it is drawn at the next drawing point. Can stop
// the program.
void ConsoleOut(std::string_view text);

// Takes one line typed at the keyboard into `line`, ended by CR LF, echoing
// as it goes. Can stop the program.
void ConsoleIn(std::string& line);

// Brings the terminal up to date with the screen now. A drawing that fails
// is the failure stop, at `where`, with the failed write's error number.
// Can stop the program.
void DrawScreen(CheckPlace where);

// The same for the last time, as the program ends, with the terminal given
// back in the same write. Can stop the program.
void DrawLastScreen(CheckPlace where);

// Stops the program as the break key does, with the "^C" shown.
[[noreturn]] void BreakStop();

// The failure stop: "Runtime error NNN at XXXX:XXXX." and a line end at
// the cursor, NNN the error number in three digits and the location that
// of `where`, shown; then the program ends with the error number as exit
// code.
[[noreturn]] void FailureStop(ErrorNumber error, CheckPlace where);

#endif  // VELMORA_CONSOLE_TERMINAL_CONSOLE_H_
