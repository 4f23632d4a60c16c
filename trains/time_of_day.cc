/*
 * Formats times and adds them, with a wrap that carries one hour and drops one day.
 */
#include "trains/time_of_day.h"

FixedText<7> TimeChars(TimeOfDay t) {
  FixedText<7> text;
  if (t.Hour < 10) text.Append("0");
  text.Append(NumberChars(t.Hour).view());
  text.Append(":");
  if (t.Minute < 10) text.Append("0");
  text.Append(NumberChars(t.Minute).view());
  return text;
}

std::string FormatTime(TimeOfDay t) { return std::string(TimeChars(t).view()); }

void WrapTime(TimeOfDay& t) {
  // Minutes go first, as their carry can bring the hour to 24: 23:75 becomes 24:15, then 00:15.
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
