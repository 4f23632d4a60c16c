#include "trains/ticket_log.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "console/lock_wait.h"
#include "console/terminal/console.h"
#include "trains/office_files.h"
#include "trains/ticket.h"

NamedFile TicketLog;

namespace {

constexpr int64_t kEndMarkWindow = 128;
constexpr char kEndMark = 26;  // Ctrl-Z
// More than the longest ticket, so the end of the last whole one lies
// within it whenever a torn one follows.
constexpr int64_t kTailWindow = 4096;

// Where a torn ticket at the end of `text` begins, or text.size(). It
// follows the last rule line, or, in a window that `starts_file`, begins
// the file.
size_t TornTicketStart(std::string_view text, bool starts_file) {
  size_t after = AfterLastRule(text);
  if (after == std::string_view::npos && !starts_file) return text.size();
  if (after == std::string_view::npos) after = 0;
  return IsTornTicket(text.substr(after)) ? after : text.size();
}

// The open log tidied under its lock, as every open leaves it.
void TidyOpenedLog(CheckPlace where) {
  WaitForLock(TicketLog.file, kWholeLog, LockKind::kExclusive, where);
  TidyLogEnd(TicketLog.file, true, where);
  LetGoOfLock(TicketLog.file, kWholeLog, where);
}

}  // namespace

void BindTicketLog() { TicketLog = NamedFile{kTicketLogName, FileHandle{}}; }

void AppendTicketLog(CheckPlace where) {
  CheckResult(FileOpen(TicketLog.file, TicketLog.name), where);
  TidyOpenedLog(where);
}

// The new name is synced with the first ticket (CommitBooking), where the
// screen is drawn anyway, so that the booking's screen that follows comes
// in one drawing.
void CreateTicketLog(CheckPlace where) {
  CheckResult(FileCreateUnsynced(TicketLog.file, TicketLog.name), where);
  if (TicketLog.file.length > 0) TidyOpenedLog(where);  // there already
}

void CloseTicketLog(CheckPlace where) { CheckResult(FileClose(TicketLog.file), where); }

int64_t TidyLogEnd(FileHandle& log, bool cut_end_mark, CheckPlace where) {
  CheckResult(FileLearnLength(log), where);
  int64_t start = std::max<int64_t>(0, log.length - kTailWindow);
  std::array<char, kTailWindow> tail{};
  auto size = static_cast<size_t>(log.length - start);
  CheckResult(FileReadAt(log, start, tail.data(), size), where);
  std::string_view text(tail.data(), size);
  if (cut_end_mark) {
    size_t marks_from = size - std::min<size_t>(size, kEndMarkWindow);
    text = text.substr(0, std::min(text.size(), text.find(kEndMark, marks_from)));
  }
  int64_t end = start + static_cast<int64_t>(TornTicketStart(text, start == 0));
  if (end < log.length) CheckResult(FileCutSynced(log, end), where);
  return end;
}
