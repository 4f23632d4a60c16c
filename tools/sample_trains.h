// The trains of the sample base: day and night trains out of Moscow, as a
// ticket office there would keep them, some destinations in Cyrillic.
#ifndef VELMORA_TOOLS_SAMPLE_TRAINS_H_
#define VELMORA_TOOLS_SAMPLE_TRAINS_H_

#include <cstddef>
#include <string>
#include <vector>

#include "trains/train_record.h"

// The sample trains in the order they were entered, arrivals worked out as
// the train entry screen does.
std::vector<TrainRecord> SampleTrains();

// The bytes of a kovra.dat of `count` records: the sample trains in order,
// started over as often as it takes.
std::string SampleBase(size_t count);

#endif  // VELMORA_TOOLS_SAMPLE_TRAINS_H_
