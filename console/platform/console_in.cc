// The line editor behind ConsoleIn, as the DOS keyboard line input behaves.
#include <string>

#include "console/platform/console.h"
#include "console/platform/key_chars.h"

namespace {

constexpr size_t kMaxLineChars = 126;

// Blanks the cell of the last character echoed, which may stand at the end of
// the row above when the echo had wrapped.
void EraseLastEcho() {
  int column = CursorColumn();
  int row = CursorRow();
  if (column > 1) {
    --column;
  } else if (row > 1) {
    column = kScreenColumns;
    --row;
  }
  MoveCursor(column, row);
  ConsoleOut(" ");
  MoveCursor(column, row);
}

}  // namespace

int ConsoleIn(std::string& line) {
  line.clear();
  for (;;) {
    int key = NextKeyChar();
    if (key == kKeyExtended) {
      NextKeyChar();  // an extended key's scan code is not typed text
    } else if (key == kKeyEnter) {
      line += "\r\n";
      return ConsoleOut("\r\n");  // the device's first failure, echoes included
    } else if (key == kKeyBackspace || key == kKeyEsc) {
      size_t keep = key == kKeyEsc ? 0 : line.size() - !line.empty();
      while (line.size() > keep) {
        line.pop_back();
        EraseLastEcho();
      }
    } else if (key >= 32 && line.size() < kMaxLineChars) {
      line += static_cast<char>(key);
      ConsoleOut(std::string(1, static_cast<char>(key)));
    }
  }
}
