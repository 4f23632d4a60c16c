// Hours and minutes in two bytes: travel times, departures and arrivals.
// The field in which they are typed is in time_field.h.
#ifndef VELMORA_TRAINS_TIME_OF_DAY_H_
#define VELMORA_TRAINS_TIME_OF_DAY_H_

#include <cstdint>
#include <string>

#include "console/helpers.h"

// Any byte values may stand in either field; nothing enforces a range.
struct TimeOfDay {
  uint8_t Minute = 0;
  uint8_t Hour = 0;
};

// Two-digit hours, a colon and two-digit minutes, e.g. 07:05; larger values
// are written whole (231:30): at most 7 characters, kept in place, or as a
// string.
FixedText<7> TimeChars(TimeOfDay t);
std::string FormatTime(TimeOfDay t);

// Carries 60 minutes into the hour once, then wraps 24 hours once.
void WrapTime(TimeOfDay& t);

// The arrival of a train that leaves at `depart` after travelling `travel`:
// the two added byte by byte, each sum modulo 256, then wrapped once.
TimeOfDay ArrivalTime(TimeOfDay travel, TimeOfDay depart);

#endif  // VELMORA_TRAINS_TIME_OF_DAY_H_
