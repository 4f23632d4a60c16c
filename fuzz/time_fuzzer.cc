// The h:m field. The input is a run of keys typed at a time field: when the
// field returns, the value must be what the rules make of the first line on
// which both parts convert, that line must be echoed at the field's place,
// and its text must be 5 to 7 characters; when no line converts, the only
// way out is the end of the keys (255).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/console.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/reference_line_editor.h"
#include "fuzz/reference_time.h"
#include "fuzz/scripted_console.h"
#include "trains/time_field.h"
#include "trains/time_of_day.h"

namespace {

// Where the train entry screen puts its first time field.
constexpr int kFieldColumn = 18;
constexpr int kFieldRow = 6;
constexpr int kStopNoKeys = 255;

void CheckTimeText(TimeOfDay t) {
  std::string text = FormatTime(t);
  Require(text.size() >= 5 && text.size() <= 7, "a time text is not 5 to 7 characters");
  Require(text == ReferenceTimeText(t), "FormatTime differs from hh:mm");
}

bool SameTime(TimeOfDay a, TimeOfDay b) { return a.Hour == b.Hour && a.Minute == b.Minute; }

// The place of the fuzzer's own drawing of the screen.
constexpr CheckPlace kFuzzPlace{0xFFFF, 0xFFFF};

void CheckTimeField(std::string_view bytes) {
  std::vector<int> keys = KeysFromBytes(bytes);
  std::vector<std::string> lines = ReferenceLines(keys);
  const std::string* last_line = nullptr;
  TimeAttempt expected;
  for (const std::string& line : lines) {
    expected = ReferenceTimeAttempt(line);
    last_line = &line;
    if (expected.converted) break;
  }
  ScriptedDevice device;
  StartConsole(device, keys);
  MoveCursor(kFieldColumn, kFieldRow);
  TimeOfDay t;
  try {
    ReadTimeField(t);
  } catch (const ProgramStop& stop) {
    Require(stop.exit_code == kStopNoKeys, "the time field stopped with a code other than 255");
    Require(!expected.converted, "the time field went on asking after a time that converts");
    return;
  }
  Require(expected.converted, "the time field took a time that does not convert");
  Require(SameTime(t, expected.value), "the time field stored another value");
  CheckTimeText(t);
  size_t field = (kFieldRow - 1) * kScreenColumns + (kFieldColumn - 1);
  DrawScreen(kFuzzPlace);
  Require(ScreenCells(device.shown).compare(field, last_line->size(), *last_line) == 0,
          "the time typed last is not on the screen at the field");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= 2) CheckTimeText(TimeOfDay{data[0], data[1]});
  CheckTimeField(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
