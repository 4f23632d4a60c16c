// The field in which the operator types a time as h:m.
#ifndef VELMORA_TRAINS_TIME_FIELD_H_
#define VELMORA_TRAINS_TIME_FIELD_H_

#include "trains/time_of_day.h"

// A field where the operator types h:m at the cursor, asked again at the
// same place until both parts convert; `t` ends up wrapped. Can stop the
// program.
void ReadTimeField(TimeOfDay& t);

#endif  // VELMORA_TRAINS_TIME_FIELD_H_
