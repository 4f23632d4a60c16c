#include "screens/ticket_log.h"

#include <algorithm>
#include <array>

#include "console/io_check.h"
#include "console/platform/console.h"

NamedFile TicketLog;

namespace {

constexpr char kTicketLogName[] = "kovra.txt";
constexpr int64_t kEndMarkWindow = 128;
constexpr uint8_t kEndMark = 26;  // Ctrl-Z

// The length at which the log's text ends: before the first end-of-file mark
// among the last 128 bytes, or the whole length.
uint16_t TextEnd(FileHandle& file, int64_t& end) {
  uint16_t error = FileLength(file, end);
  int64_t start = std::max<int64_t>(0, end - kEndMarkWindow);
  std::array<uint8_t, kEndMarkWindow> tail;
  auto size = static_cast<size_t>(end - start);
  if (error == 0) error = FileSeek(file, start);
  if (error == 0) error = FileRead(file, tail.data(), size);
  if (error != 0) return error;
  auto* mark = std::find(tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(size), kEndMark);
  end = start + (mark - tail.begin());
  return 0;
}

}  // namespace

void BindTicketLog() { TicketLog = NamedFile{kTicketLogName, FileHandle{}}; }

void AppendTicketLog(CheckPlace where) {
  FileHandle& file = TicketLog.file;
  int64_t end = 0;
  uint16_t error = FileOpen(file, TicketLog.name);
  if (error == 0) error = TextEnd(file, end);
  if (error == 0) error = FileTruncate(file, end);
  if (error == 0) error = FileSeek(file, end);
  CheckResult(error, where);
}

void CreateTicketLog(CheckPlace where) {
  DrawScreen(where);  // the create syncs the folder, and may wait
  CheckResult(FileCreate(TicketLog.file, TicketLog.name), where);
}

void WriteTicketText(std::string_view text, CheckPlace where) {
  DrawScreen(where);  // the write syncs the file, and may wait
  CheckResult(FileWrite(TicketLog.file, text.data(), text.size()), where);
}

void CloseTicketLog(CheckPlace where) { CheckResult(FileClose(TicketLog.file), where); }
