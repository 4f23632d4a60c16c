/*
 * Turns fuzz bytes into key codes, queues them on a freshly reset console, and flattens the screen
 * for searching.
 */
#include "fuzz/scripted_console.h"

#include "app/program_state.h"
#include "console/terminal/key_chars.h"

std::vector<int> KeysFromBytes(std::string_view bytes) {
  std::vector<int> keys;
  keys.reserve(bytes.size());
  // The cast keeps byte 0xFF at 255 where a signed char would give -1.
  for (char c : bytes) keys.push_back(c == '\x03' ? kKeyBreak : static_cast<unsigned char>(c));
  return keys;
}

void StartConsole(ScriptedDevice& device, const std::vector<int>& keys) {
  ResetProgram(device);
  for (int key : keys) device.Press(key);
}

std::string ScreenCells(const ScreenModel& screen) {
  std::string cells;
  for (const auto& row : screen.cells) cells.append(row.begin(), row.end());
  return cells;
}
