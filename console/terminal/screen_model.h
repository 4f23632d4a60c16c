// The 80x25 text screen as the program sees it: cells of code page 866
// bytes and a cursor. Pure: bytes in, cells and cursor out.
#ifndef VELMORA_CONSOLE_TERMINAL_SCREEN_MODEL_H_
#define VELMORA_CONSOLE_TERMINAL_SCREEN_MODEL_H_

#include <array>
#include <cstdint>
#include <string_view>

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

struct ScreenModel {
  // cells[row - 1][column - 1]; a blank cell holds 32.
  std::array<std::array<uint8_t, kScreenColumns>, kScreenRows> cells;
  int column = 1;  // where the next character goes, counted from 1
  int row = 1;
  unsigned bells = 0;  // bells rung so far; a device sounds the new ones

  ScreenModel() {
    for (auto& line : cells) line.fill(' ');
  }
};

// Every cell blank, the cursor at column 1 of row 1.
void ScreenClear(ScreenModel& screen);

// A position off the screen leaves the cursor where it was.
void ScreenMoveCursor(ScreenModel& screen, int column, int row);

// One byte at the cursor, with the control bytes CR, LF, BS and BEL acting
// as on the DOS screen; every other byte is a cell.
void ScreenPut(ScreenModel& screen, uint8_t byte);

void ScreenWrite(ScreenModel& screen, std::string_view bytes);

#endif  // VELMORA_CONSOLE_TERMINAL_SCREEN_MODEL_H_
