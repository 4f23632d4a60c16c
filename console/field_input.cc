#include "console/field_input.h"

#include "console/console_run.h"
#include "console/helpers.h"
#include "console/io_check.h"
#include "console/output.h"
#include "console/terminal/console.h"

namespace {

constexpr size_t kMaxTokenChars = 32;
// A console line holds at most 126 characters, so this takes it whole.
constexpr uint8_t kWholeLine = 255;
// How much of a row PromptAt blanks before it writes its label.
constexpr uint8_t kPromptBlanks = 25;

// The fields read the run's line (console_run.h): the line ConsoleIn gave
// last, and how far they have read it.
bool LineUsedUp(const ConsoleRun& run) { return run.position >= run.line.size(); }

// Codes up to 32 (blanks, line ends, controls) stand between the tokens of
// a number field.
bool IsSeparator(char c) { return static_cast<uint8_t>(c) <= ' '; }

void TakeNextLineIfUsedUp(ConsoleRun& run) {
  if (!LineUsedUp(run) || run.IoStatus != ErrorNumber::kNone) return;
  ConsoleIn(run.line);
  run.position = 0;
}

// Past the next CR and an LF right after it; never waits for a new line.
void SkipLine(ConsoleRun& run) {
  if (run.IoStatus != ErrorNumber::kNone) return;
  size_t cr = run.line.find('\r', run.position);
  run.position = cr == std::string::npos ? run.line.size() : cr + 1;
  if (run.position < run.line.size() && run.line[run.position] == '\n') ++run.position;
}

int DigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') {
    value = c - '0';
  } else if (c >= 'A' && c <= 'F') {
    value = c - 'A' + 10;
  } else if (c >= 'a' && c <= 'f') {
    value = c - 'a' + 10;
  }
  return value < base ? value : -1;
}

}  // namespace

ParsedNumber ParseNumber(std::string_view text) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return {};
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == text.size()) return {};
  // Decimal is limited by its signed value, hexadecimal by its 32 bits.
  uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    int digit = DigitValue(text[i], base);
    if (digit < 0) return {};
    magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    if (magnitude > limit) return {};
  }
  auto bits = static_cast<uint32_t>(magnitude);
  if (negative) bits = 0u - bits;
  return {static_cast<int32_t>(bits), true};
}

uint16_t ReadNumberLine(CheckPlace where) {
  ConsoleRun& run = console_run;
  while (run.IoStatus == ErrorNumber::kNone) {
    TakeNextLineIfUsedUp(run);
    while (run.IoStatus == ErrorNumber::kNone && !LineUsedUp(run) &&
           IsSeparator(run.line[run.position])) {
      ++run.position;
    }
    if (run.IoStatus != ErrorNumber::kNone || !LineUsedUp(run)) break;
  }
  int32_t value = 0;
  if (run.IoStatus == ErrorNumber::kNone) {
    size_t end = run.position;
    while (end < run.line.size() && end - run.position < kMaxTokenChars &&
           !IsSeparator(run.line[end])) {
      ++end;
    }
    ParsedNumber number =
        ParseNumber(std::string_view{run.line}.substr(run.position, end - run.position));
    run.position = end;
    if (number.ok) {
      value = number.value;
    } else {
      run.IoStatus = ErrorNumber::kInvalidNumber;
    }
  }
  SkipLine(run);
  CheckIo(where);
  return static_cast<uint16_t>(value);
}

std::string ReadTextLine(uint8_t max, CheckPlace where) {
  ConsoleRun& run = console_run;
  TakeNextLineIfUsedUp(run);
  std::string text;
  if (run.IoStatus == ErrorNumber::kNone) {
    size_t end = run.line.find('\r', run.position);
    if (end == std::string::npos) end = run.line.size();
    text = run.line.substr(run.position, std::min<size_t>(end - run.position, max));
    run.position += text.size();
  }
  SkipLine(run);
  CheckIo(where);
  return text;
}

std::string ReadTextAt(int column, int row, uint8_t width, std::string_view label) {
  MoveCursor(column, row);
  WriteScreen(RepeatChar(' ', width), kFieldBlanks);
  MoveCursor(column, row);
  if (!label.empty()) WriteScreen(label, kFieldLabel);
  return ReadTextLine(kWholeLine, kFieldLine);
}

std::string PromptAt(uint8_t column, uint8_t row, std::string_view label) {
  std::string answer;
  while (answer.empty()) answer = ReadTextAt(column, row, kPromptBlanks, label);
  return (std::string(label) + answer).substr(0, kWholeLine);
}
