// A list shown a page at a time, as the train list is: a head at the top of
// each page, then up to 18 rows numbered from 0 on that page, and after a
// full page an empty row, the pause, and a cleared screen.
#ifndef VELMORA_SCREENS_PAGER_H_
#define VELMORA_SCREENS_PAGER_H_

#include <cstdint>
#include <string_view>

inline constexpr uint16_t kPageRows = 18;

struct Pager {
  void (*write_head)();  // clears the screen and writes the page's head
  uint16_t row = 0;      // the number of the next row on its page, from 0
};

// Before the next row is read: the page's head, when the row begins a page.
// Can stop the program.
void BeginPagedRow(Pager& pager);

// Writes `line`, a row and its line end, as one statement; after the last
// row of a page, an empty row and the pause, and the screen cleared for the
// next. Can stop the program.
void WritePagedRow(Pager& pager, std::string_view line);

#endif  // VELMORA_SCREENS_PAGER_H_
