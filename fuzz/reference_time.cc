/*
 * Makes a time of a typed line by cutting it to five characters, parsing the parts around the
 * first colon, keeping the low 8 bits of each and wrapping the result.
 */
#include "fuzz/reference_time.h"

#include <cstdio>
#include <optional>

#include "fuzz/reference_number.h"

namespace {

constexpr size_t kMaxTimeChars = 5;

}  // namespace

std::string ReferenceTimeText(TimeOfDay t) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u", unsigned{t.Hour}, unsigned{t.Minute});
  return text;
}

TimeOfDay ReferenceWrap(TimeOfDay t) {
  unsigned minute = t.Minute;
  unsigned hour = t.Hour;
  // One carry only: 23:75 becomes 0:15, but 10:130 is left at 11:70.
  if (minute >= 60) {
    minute -= 60;
    hour = (hour + 1) % 256;
  }
  if (hour >= 24) hour -= 24;
  return TimeOfDay{static_cast<uint8_t>(minute), static_cast<uint8_t>(hour)};
}

TimeAttempt ReferenceTimeAttempt(std::string_view line) {
  std::string_view text = line.substr(0, kMaxTimeChars);
  size_t colon = text.find(':');
  std::string_view hour_part;
  // Without a colon the hour part stays empty and does not convert: "45" stores 0:45, yet the
  // attempt fails.
  std::string_view minute_part = text;
  if (colon != std::string_view::npos) {
    hour_part = text.substr(0, colon);
    minute_part = text.substr(colon + 1);
  }
  std::optional<int32_t> hour = ReferenceParse(hour_part);
  std::optional<int32_t> minute = ReferenceParse(minute_part);
  TimeOfDay typed{static_cast<uint8_t>(minute.value_or(0) & 0xFF),
                  static_cast<uint8_t>(hour.value_or(0) & 0xFF)};
  return TimeAttempt{ReferenceWrap(typed), hour.has_value() && minute.has_value()};
}
