/*
 * Counts rows in the caller's Pager: at zero the head is written, and the 18th row brings the
 * pause and resets the count.
 */
#include "screens/pager.h"

#include "console/helpers.h"
#include "console/key_prompts.h"
#include "console/output.h"
#include "console/terminal/console.h"

void BeginPagedRow(Pager& pager) {
  if (pager.row == 0) pager.write_head();
}

void WritePagedRow(Pager& pager, std::string_view line) {
  WriteScreen(line, kListRow);
  if (++pager.row < kPageRows) return;
  WriteScreen(kLineEnd, kPageEnd);
  WaitAnyKey();
  ClearScreen();
  pager.row = 0;
}
