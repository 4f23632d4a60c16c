#include "screens/ticket_log.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "console/io_check.h"
#include "console/lock_wait.h"
#include "console/platform/console.h"

NamedFile TicketLog;

namespace {

constexpr char kTicketLogName[] = "kovra.txt";
constexpr ByteRange kWholeLog{0, 0};
constexpr int64_t kEndMarkWindow = 128;
constexpr char kEndMark = 26;  // Ctrl-Z
constexpr std::string_view kLineEnd = "\r\n";
// More than the longest ticket, so the end of the last whole one lies
// within it whenever a torn one follows.
constexpr int64_t kTailWindow = 4096;

// Whether `rest`, which holds no whole ticket's rule line, is the beginning
// of a ticket: its lines begin with the labels in order, the last one
// perhaps cut anywhere, and zeros may follow.
bool IsTornTicket(std::string_view rest) {
  if (rest.empty()) return false;
  rest = rest.substr(0, rest.find_last_not_of('\0') + 1);
  for (std::string_view label : kTicketLabels) {
    size_t end = rest.find(kLineEnd);
    std::string_view line = rest.substr(0, end);
    bool begun = line.starts_with(label);
    if (end == std::string_view::npos) return begun || label.starts_with(line);
    if (!begun) return false;
    rest.remove_prefix(end + kLineEnd.size());
  }
  // The rule, cut before its line end was through.
  return (std::string(kTicketRule) + '\r').starts_with(rest);
}

// Where a torn ticket at the end of `text` begins, or text.size(). It
// follows the last rule line, or, in a window that `starts_file`, begins
// the file.
size_t TornTicketStart(std::string_view text, bool starts_file) {
  std::string rule_line = "\n" + std::string(kTicketRule) + std::string(kLineEnd);
  size_t rule = text.rfind(rule_line);
  if (rule == std::string_view::npos && !starts_file) return text.size();
  size_t after = rule == std::string_view::npos ? 0 : rule + rule_line.size();
  return IsTornTicket(text.substr(after)) ? after : text.size();
}

// With the log's lock held: cuts off a torn ticket at the end, and before
// that, with `cut_end_mark`, an end-of-file mark among the last 128 bytes.
// Can stop the program.
void TidyLogEnd(bool cut_end_mark, CheckPlace where) {
  FileHandle& file = TicketLog.file;
  CheckResult(FileLearnLength(file), where);
  int64_t start = std::max<int64_t>(0, file.length - kTailWindow);
  std::array<char, kTailWindow> tail{};
  auto size = static_cast<size_t>(file.length - start);
  CheckResult(FileSeek(file, start), where);
  CheckResult(FileRead(file, tail.data(), size), where);
  std::string_view text(tail.data(), size);
  if (cut_end_mark) {
    size_t marks_from = size - std::min<size_t>(size, kEndMarkWindow);
    text = text.substr(0, std::min(text.size(), text.find(kEndMark, marks_from)));
  }
  int64_t end = start + static_cast<int64_t>(TornTicketStart(text, start == 0));
  if (end < file.length) CheckResult(FileTruncate(file, end), where);
  CheckResult(FileSeek(file, end), where);
}

}  // namespace

void BindTicketLog() { TicketLog = NamedFile{kTicketLogName, FileHandle{}}; }

void AppendTicketLog(CheckPlace where) {
  CheckResult(FileOpen(TicketLog.file, TicketLog.name), where);
  WaitForLock(TicketLog.file, kWholeLog, LockKind::kExclusive, where);
  TidyLogEnd(true, where);
  LetGoOfLock(TicketLog.file, kWholeLog, where);
}

// The new name is synced with the first ticket (WriteTicketText), where
// the screen is drawn anyway, so that the booking's screen that follows
// comes in one drawing.
void CreateTicketLog(CheckPlace where) {
  CheckResult(FileCreateUnsynced(TicketLog.file, TicketLog.name), where);
}

void WriteTicketText(std::string_view text, CheckPlace where) {
  DrawScreen(where);  // the write syncs the file, and may wait
  WaitForLock(TicketLog.file, kWholeLog, LockKind::kExclusive, where);
  // The end-of-file mark went at the open; one found now lay before it.
  TidyLogEnd(false, where);
  // A log that holds nothing yet may be one that this window or another
  // has just made: its name goes on the disk before any ticket in it.
  if (TicketLog.file.length == 0) CheckResult(FileSyncFolder(TicketLog.name), where);
  CheckResult(FileWrite(TicketLog.file, text.data(), text.size()), where);
  LetGoOfLock(TicketLog.file, kWholeLog, where);
}

void CloseTicketLog(CheckPlace where) { CheckResult(FileClose(TicketLog.file), where); }
