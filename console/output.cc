#include "console/output.h"

#include <cstdint>

#include "console/io_check.h"
#include "console/platform/console.h"

void WriteScreen(std::string_view text, CheckPlace where) {
  if (IoStatus == 0) IoStatus = static_cast<uint16_t>(ConsoleOut(text));
  CheckIo(where);
}
