/*
 * A failure left pending by earlier work skips the text and is reported under this write's place.
 */
#include "console/output.h"

#include "console/io_check.h"
#include "console/terminal/console.h"

void WriteScreen(std::string_view text, CheckPlace where) {
  if (console_run.IoStatus == ErrorNumber::kNone) ConsoleOut(text);
  CheckIo(where);
}
