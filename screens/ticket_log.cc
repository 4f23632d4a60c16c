#include "screens/ticket_log.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "console/io_check.h"
#include "console/lock_wait.h"

NamedFile TicketLog;

namespace {

constexpr char kTicketLogName[] = "kovra.txt";
constexpr ByteRange kWholeLog{0, 0};
constexpr int64_t kEndMarkWindow = 128;
constexpr char kEndMark = 26;  // Ctrl-Z
// Every ticket begins with its name line and ends with the rule on a line of
// its own.
constexpr std::string_view kTicketStart = "Name: ";
constexpr std::string_view kRuleLine = "\n------------------------------------\r\n";
// More than the longest ticket, so the end of the last whole one lies
// within it whenever a torn one follows.
constexpr int64_t kTailWindow = 4096;

// Where a torn ticket at the end of `text` begins, or text.size(): the text
// after the last rule begins as a ticket does (or is a NUL that a power cut
// left). Without a rule in `text`, only a tail that begins the file can be
// a torn ticket.
size_t TornTicketStart(std::string_view text, bool from_file_start) {
  size_t rule = text.rfind(kRuleLine);
  size_t after = rule == std::string_view::npos ? 0 : rule + kRuleLine.size();
  if (rule == std::string_view::npos && !from_file_start) return text.size();
  std::string_view rest = text.substr(after);
  bool torn = !rest.empty() && (rest.starts_with(kTicketStart) || kTicketStart.starts_with(rest) ||
                                rest.front() == '\0');
  return torn ? after : text.size();
}

// With the log's lock held: cuts off an end-of-file mark among the last 128
// bytes and a torn ticket before it. Can stop the program.
void TidyLogEnd(CheckPlace where) {
  FileHandle& file = TicketLog.file;
  CheckResult(FileLearnLength(file), where);
  int64_t start = std::max<int64_t>(0, file.length - kTailWindow);
  std::array<char, kTailWindow> tail{};
  auto size = static_cast<size_t>(file.length - start);
  CheckResult(FileSeek(file, start), where);
  CheckResult(FileRead(file, tail.data(), size), where);
  std::string_view text(tail.data(), size);
  size_t marks_from = size - std::min<size_t>(size, kEndMarkWindow);
  text = text.substr(0, std::min(text.size(), text.find(kEndMark, marks_from)));
  int64_t end = start + static_cast<int64_t>(TornTicketStart(text, start == 0));
  if (end < file.length) CheckResult(FileTruncate(file, end), where);
  CheckResult(FileSeek(file, end), where);
}

}  // namespace

void BindTicketLog() { TicketLog = NamedFile{kTicketLogName, FileHandle{}}; }

void AppendTicketLog(CheckPlace where) {
  CheckResult(FileOpen(TicketLog.file, TicketLog.name), where);
  WaitForLock(TicketLog.file, kWholeLog, LockKind::kExclusive, where);
  TidyLogEnd(where);
  LetGoOfLock(TicketLog.file, kWholeLog, where);
}

void CreateTicketLog(CheckPlace where) {
  CheckResult(FileCreate(TicketLog.file, TicketLog.name), where);
}

void WriteTicketText(std::string_view text, CheckPlace where) {
  WaitForLock(TicketLog.file, kWholeLog, LockKind::kExclusive, where);
  TidyLogEnd(where);
  CheckResult(FileWrite(TicketLog.file, text.data(), text.size()), where);
  LetGoOfLock(TicketLog.file, kWholeLog, where);
}

void CloseTicketLog(CheckPlace where) { CheckResult(FileClose(TicketLog.file), where); }
