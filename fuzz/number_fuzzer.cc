// The number syntax. The input is both a text for ParseNumber and a run of
// keys typed at a number field: each must give what the independent reading
// of the syntax gives (ParseNumber without touching console_run.IoStatus), and the field
// must stop only for a token that is no number (106) or for keys that ran
// out (255). A text field read after the number must get the next line, so
// the number's line was dropped whole.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/field_input.h"
#include "console/io_check.h"
#include "console/terminal/console.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/reference_line_editor.h"
#include "fuzz/reference_number.h"
#include "fuzz/scripted_console.h"

namespace {

constexpr size_t kMaxTokenChars = 32;
constexpr int kStopInvalidNumber = 106;
constexpr int kStopNoKeys = 255;

void CheckParseNumber(std::string_view text) {
  console_run.IoStatus = ErrorNumber::kNone;
  ParsedNumber parsed = ParseNumber(text);
  Require(console_run.IoStatus == ErrorNumber::kNone, "ParseNumber set an error number");
  std::optional<int32_t> expected = ReferenceParse(text);
  Require(parsed.ok == expected.has_value(),
          "ParseNumber accepts what the syntax refuses, or refuses what it accepts");
  Require(parsed.value == expected.value_or(0), "ParseNumber gives another value");
}

// Blanks, line ends and control characters part tokens; everything above
// the blank, code page 866 letters included, belongs to one.
bool IsTokenChar(char c) { return static_cast<unsigned char>(c) > ' '; }

// What the number field should do with the typed lines: the value, or the
// stop; and the index of the line it ends on.
struct NumberOutcome {
  int stop = 0;
  uint16_t value = 0;
  size_t line = 0;
};

NumberOutcome ExpectedNumber(const std::vector<std::string>& lines) {
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    size_t start = 0;
    while (start < line.size() && !IsTokenChar(line[start])) ++start;
    if (start == line.size()) continue;  // blanks only: the field waits on
    size_t end = start;
    while (end < line.size() && end - start < kMaxTokenChars && IsTokenChar(line[end])) ++end;
    std::optional<int32_t> number =
        ReferenceNumber(std::string_view(line).substr(start, end - start));
    if (!number) return {kStopInvalidNumber, 0, i};
    return {0, static_cast<uint16_t>(static_cast<uint32_t>(*number) & 0xFFFF), i};
  }
  return {kStopNoKeys, 0, lines.size()};
}

// The place of the checks that the fuzzer's own field reads make.
constexpr CheckPlace kFuzzPlace{0xFFFF, 0xFFFF};

void CheckNumberField(std::string_view bytes) {
  std::vector<int> keys = KeysFromBytes(bytes);
  std::vector<std::string> lines = ReferenceLines(keys);
  NumberOutcome expected = ExpectedNumber(lines);
  ScriptedDevice device;
  StartConsole(device, keys);
  bool number_read = false;
  try {
    uint16_t value = ReadNumberLine(kFuzzPlace);
    number_read = true;
    Require(expected.stop == 0, "the number field returned where it should have stopped");
    Require(value == expected.value, "the number field gives another value");
    std::string next = ReadTextLine(255, kFuzzPlace);
    Require(expected.line + 1 < lines.size(), "a text field read a line that was never typed");
    Require(next == lines[expected.line + 1],
            "after a number the next field does not get the next line");
  } catch (const ProgramStop& stop) {
    Require(stop.exit_code == kStopInvalidNumber || stop.exit_code == kStopNoKeys,
            "a field stopped with a code other than 106 or 255");
    if (number_read) {
      Require(stop.exit_code == kStopNoKeys && expected.line + 1 >= lines.size(),
              "the text field after a number stopped though a line was typed");
    } else {
      Require(stop.exit_code == expected.stop, "the number field stopped with the wrong code");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckParseNumber(bytes);
  CheckNumberField(bytes);
  return 0;
}
