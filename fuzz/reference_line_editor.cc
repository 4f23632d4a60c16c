/*
 * Replays the keys on one growing line, which Enter moves to the result; a line not yet confirmed
 * when the keys stop is dropped.
 */
#include "fuzz/reference_line_editor.h"

#include "console/terminal/key_chars.h"

namespace {

// Once a line holds this many, further characters are ignored, while Backspace, Esc and Enter
// still work.
constexpr size_t kMaxLineChars = 126;

}  // namespace

std::vector<std::string> ReferenceLines(const std::vector<int>& keys) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < keys.size(); ++i) {
    int key = keys[i];
    if (key == kKeyExtended) {
      // The scan code is taken with the zero; a break key there still breaks.
      if (++i < keys.size() && keys[i] != kKeyBreak) continue;
      break;
    }
    if (key == kKeyBreak) break;
    if (key == kKeyEnter) {
      lines.push_back(line);
      line.clear();
    } else if (key == kKeyBackspace) {
      if (!line.empty()) line.pop_back();
    } else if (key == kKeyEsc) {
      line.clear();
    } else if (key >= 32 && key <= 255 && line.size() < kMaxLineChars) {
      line += static_cast<char>(key);
    }
  }
  return lines;
}
