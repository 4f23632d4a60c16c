#include "trains/time_of_day.h"

#include "console/helpers.h"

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
