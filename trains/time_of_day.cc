#include "trains/time_of_day.h"

#include "console/field_input.h"
#include "console/helpers.h"
#include "console/output.h"
#include "console/platform/console.h"

namespace {

constexpr size_t kMaxTimeChars = 5;

// Converts one part of a typed time into `byte`, 0 when it is no number.
bool ConvertPart(std::string_view part, uint8_t& byte) {
  ParsedNumber number = ParseNumber(part);
  byte = static_cast<uint8_t>(number.value);
  return number.ok;
}

}  // namespace

std::string FormatTime(TimeOfDay t) {
  std::string text;
  if (t.Hour < 10) text += "0";
  text += NumberText(t.Hour) + ":";
  if (t.Minute < 10) text += "0";
  return text + NumberText(t.Minute);
}

void WrapTime(TimeOfDay& t) {
  if (t.Minute >= 60) {
    t.Minute = static_cast<uint8_t>(t.Minute - 60);
    t.Hour = static_cast<uint8_t>(t.Hour + 1);
  }
  if (t.Hour >= 24) t.Hour = static_cast<uint8_t>(t.Hour - 24);
}

TimeOfDay ArrivalTime(TimeOfDay travel, TimeOfDay depart) {
  TimeOfDay arrive{static_cast<uint8_t>(travel.Minute + depart.Minute),
                   static_cast<uint8_t>(travel.Hour + depart.Hour)};
  WrapTime(arrive);
  return arrive;
}

void ReadTimeField(TimeOfDay& t) {
  const int column = CursorColumn();
  const int row = CursorRow();
  bool converted = false;
  while (!converted) {
    MoveCursor(column, row);
    WriteScreen(RepeatChar(' ', 10));
    MoveCursor(column, row);
    std::string text = ReadTextLine(255).substr(0, kMaxTimeChars);
    size_t colon = text.find(':');
    std::string_view hour =
        colon == std::string::npos ? "" : std::string_view(text).substr(0, colon);
    std::string_view minute = colon == std::string::npos ? std::string_view(text)
                                                         : std::string_view(text).substr(colon + 1);
    bool hour_ok = ConvertPart(hour, t.Hour);
    bool minute_ok = ConvertPart(minute, t.Minute);
    WrapTime(t);
    converted = hour_ok && minute_ok;
  }
}
