// Times of day worked out by the rules for the typed h:m field, the carry
// and the h:m text, without the program's own functions.
#ifndef VELMORA_FUZZ_REFERENCE_TIME_H_
#define VELMORA_FUZZ_REFERENCE_TIME_H_

#include <string>
#include <string_view>

#include "trains/time_of_day.h"

// Two-digit hours, ":" and two-digit minutes; wider values whole.
std::string ReferenceTimeText(TimeOfDay t);

// 60 minutes carried into the hour once (the hour in 8 bits), then 24 hours
// taken off once.
TimeOfDay ReferenceWrap(TimeOfDay t);

// What one typed line gives in a time field: the value stored, and whether
// both parts converted so that the field ends.
struct TimeAttempt {
  TimeOfDay value;
  bool converted = false;
};
TimeAttempt ReferenceTimeAttempt(std::string_view line);

#endif  // VELMORA_FUZZ_REFERENCE_TIME_H_
