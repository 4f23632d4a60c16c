// The main menu as the screen shows it: the one copy of its text that the
// unit tests compare with, and the rows under it that they count from it.
#ifndef VELMORA_TESTS_UNIT_MENU_SCREEN_H_
#define VELMORA_TESTS_UNIT_MENU_SCREEN_H_

#include <array>
#include <string>
#include <string_view>
#include <vector>

// Rows 1 on: the title, "Main menu" and the menu's lines, with the empty
// rows between them.
inline constexpr auto kMenuRows = std::to_array<std::string_view>(
    {"Velmora v1.0", "(c) Velmora ticket office software", "", "Main menu", "", "1. View base",
     "2. Add records", "3. Details", "4. Booking", "0. Exit"});

// Where the menu leaves the cursor, at column 1: a screen chosen from the
// menu starts on this row, and a failure report or the ^C of a break under
// the menu shows on it.
inline constexpr int kRowUnderMenu = static_cast<int>(kMenuRows.size()) + 1;

// One empty row further down: the train number prompt of the details and
// booking screens, and the pause after the list of an empty base.
inline constexpr int kPromptRowUnderMenu = kRowUnderMenu + 1;

// The menu's rows, then `below` from the row under the menu on.
inline std::vector<std::string> MenuAnd(const std::vector<std::string>& below = {}) {
  std::vector<std::string> rows(kMenuRows.begin(), kMenuRows.end());
  rows.insert(rows.end(), below.begin(), below.end());
  return rows;
}

// The bytes that draw the menu on a blank screen: each row and CR LF.
inline std::string MenuText() {
  std::string text;
  for (std::string_view row : kMenuRows) (text += row) += "\r\n";
  return text;
}

#endif  // VELMORA_TESTS_UNIT_MENU_SCREEN_H_
