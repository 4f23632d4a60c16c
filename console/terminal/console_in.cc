// The line editor behind ConsoleIn, as the DOS keyboard line input behaves.
#include <algorithm>
#include <string>

#include "console/terminal/console.h"
#include "console/terminal/key_chars.h"

namespace {

constexpr size_t kMaxLineChars = 126;

// Blanks the cells of the last `count` characters echoed and leaves the
// cursor on the first of them: on the cursor's row in one write of
// backspaces, blanks and backspaces, and where the echo had wrapped, on the
// row above from its last column.
void EraseEchoes(size_t count) {
  while (count > 0) {
    size_t on_row = std::min(count, static_cast<size_t>(CursorColumn() - 1));
    if (on_row == 0) {
      if (CursorRow() == 1) return;
      int row = CursorRow() - 1;
      MoveCursor(kScreenColumns, row);
      ConsoleOut(" ");
      MoveCursor(kScreenColumns, row);
      --count;
      continue;
    }
    std::string erase(on_row, '\b');
    erase.append(on_row, ' ').append(on_row, '\b');
    ConsoleOut(erase);
    count -= on_row;
  }
}

}  // namespace

void ConsoleIn(std::string& line) {
  line.clear();
  for (;;) {
    int key = NextKeyChar();
    if (key == kKeyExtended) {
      NextKeyChar();  // an extended key's scan code is not typed text
    } else if (key == kKeyEnter) {
      line += "\r\n";
      ConsoleOut("\r\n");
      return;
    } else if (key == kKeyBackspace || key == kKeyEsc) {
      size_t keep = key == kKeyEsc ? 0 : line.size() - !line.empty();
      EraseEchoes(line.size() - keep);
      line.resize(keep);
    } else if (key >= 32 && line.size() < kMaxLineChars) {
      line += static_cast<char>(key);
      ConsoleOut(std::string(1, static_cast<char>(key)));
    }
  }
}
