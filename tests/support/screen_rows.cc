/*
 * Reads a row of the model as text, where a row of blanks becomes an empty string.
 */
#include "tests/support/screen_rows.h"

std::string ScreenRowText(const ScreenModel& screen, int row) {
  const auto& line = screen.cells[row - 1];
  std::string text(line.begin(), line.end());
  // With no other byte found, npos + 1 wraps to 0 and the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}
