#include "trains/time_field.h"

#include <string>
#include <string_view>

#include "console/field_input.h"
#include "console/terminal/console.h"

namespace {

// A failed attempt is blanked over this many columns before the next.
constexpr uint8_t kTimeBlanks = 10;
// Only the first characters of the line are the time; the rest is dropped.
constexpr size_t kMaxTimeChars = 5;

// Converts one part of a typed time into `byte`, 0 when it is no number.
bool ConvertPart(std::string_view part, uint8_t& byte) {
  ParsedNumber number = ParseNumber(part);
  byte = static_cast<uint8_t>(number.value);
  return number.ok;
}

}  // namespace

void ReadTimeField(TimeOfDay& t) {
  const int column = CursorColumn();
  const int row = CursorRow();
  bool converted = false;
  while (!converted) {
    std::string line = ReadTextAt(column, row, kTimeBlanks);
    std::string_view text = std::string_view{line}.substr(0, kMaxTimeChars);
    size_t colon = text.find(':');
    std::string_view hour = colon == std::string_view::npos ? "" : text.substr(0, colon);
    std::string_view minute = colon == std::string_view::npos ? text : text.substr(colon + 1);
    bool hour_ok = ConvertPart(hour, t.Hour);
    bool minute_ok = ConvertPart(minute, t.Minute);
    WrapTime(t);
    converted = hour_ok && minute_ok;
  }
}
