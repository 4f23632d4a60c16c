// A tiny terminal in raw mode with autowrap off that understands only what
// the screen drawing may send: CR, LF (never at the bottom row, where it
// would scroll), BS, cursor position (CSI r;c H), cursor column (CSI c G),
// erase to the end of the line (CSI K), erase to the end of the display
// (CSI J) or all of it (CSI 2 J), and UTF-8 characters. Anything else is an
// error, so a stray byte in the drawing is caught as well as a wrong cell.
// So is anything that counts on where the cursor stands once the last column
// was written, since terminals disagree on that: only CR, LF and the cursor
// moves may follow it.
#ifndef VELMORA_TESTS_SUPPORT_REFERENCE_TERMINAL_H_
#define VELMORA_TESTS_SUPPORT_REFERENCE_TERMINAL_H_

#include <array>
#include <string_view>

#include "console/terminal/screen_model.h"

struct ReferenceTerminal {
  std::array<std::array<char32_t, kScreenColumns>, kScreenRows> cells;
  int column = 1;
  int row = 1;
  bool past_last_column = false;  // the last column was written since the last move
};

// Runs `bytes` on the terminal; false at the first byte it does not
// understand or a position off the screen.
bool TerminalApply(ReferenceTerminal& terminal, std::string_view bytes);

#endif  // VELMORA_TESTS_SUPPORT_REFERENCE_TERMINAL_H_
