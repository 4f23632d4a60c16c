#include "console/field_input.h"

#include "console/console_run.h"
#include "console/helpers.h"
#include "console/io_check.h"
#include "console/output.h"
#include "console/platform/console.h"

namespace {

constexpr size_t kMaxTokenChars = 32;
// A console line holds at most 126 characters, so this takes it whole.
constexpr uint8_t kWholeLine = 255;
// How much of a row PromptAt blanks before it writes its label.
constexpr uint8_t kPromptBlanks = 25;

// The line ConsoleIn gave last and how far the fields have read it.
std::string& line = console_run.line;
size_t& position = console_run.position;

bool LineUsedUp() { return position >= line.size(); }

// Codes up to 32 (blanks, line ends, controls) stand between the tokens of
// a number field.
bool IsSeparator(char c) { return static_cast<uint8_t>(c) <= ' '; }

void TakeNextLineIfUsedUp() {
  if (!LineUsedUp() || IoStatus != ErrorNumber::kNone) return;
  ConsoleIn(line);
  position = 0;
}

// Past the next CR and an LF right after it; never waits for a new line.
void SkipLine() {
  if (IoStatus != ErrorNumber::kNone) return;
  size_t cr = line.find('\r', position);
  position = cr == std::string::npos ? line.size() : cr + 1;
  if (position < line.size() && line[position] == '\n') ++position;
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
  while (IoStatus == ErrorNumber::kNone) {
    TakeNextLineIfUsedUp();
    while (IoStatus == ErrorNumber::kNone && !LineUsedUp() && IsSeparator(line[position])) {
      ++position;
    }
    if (IoStatus != ErrorNumber::kNone || !LineUsedUp()) break;
  }
  int32_t value = 0;
  if (IoStatus == ErrorNumber::kNone) {
    size_t end = position;
    while (end < line.size() && end - position < kMaxTokenChars && !IsSeparator(line[end])) {
      ++end;
    }
    ParsedNumber number = ParseNumber(std::string_view{line}.substr(position, end - position));
    position = end;
    if (number.ok) {
      value = number.value;
    } else {
      IoStatus = ErrorNumber::kInvalidNumber;
    }
  }
  SkipLine();
  CheckIo(where);
  return static_cast<uint16_t>(value);
}

std::string ReadTextLine(uint8_t max, CheckPlace where) {
  TakeNextLineIfUsedUp();
  std::string text;
  if (IoStatus == ErrorNumber::kNone) {
    size_t end = line.find('\r', position);
    if (end == std::string::npos) end = line.size();
    text = line.substr(position, std::min<size_t>(end - position, max));
    position += text.size();
  }
  SkipLine();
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
