// One train of the base: the 35-byte record of kovra.dat.
#ifndef VELMORA_TRAINS_TRAIN_RECORD_H_
#define VELMORA_TRAINS_TRAIN_RECORD_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "trains/time_of_day.h"

inline constexpr size_t kTrainRecordSize = 35;
inline constexpr size_t kDestRoom = 20;

// The destination: a length byte and a room of 20 characters, of which only
// the first `length` mean anything. The rest is kept as read, so a record
// written back is the same bytes.
struct DestField {
  uint8_t length = 0;
  std::array<uint8_t, kDestRoom> room{};
};

struct TrainRecord {
  uint16_t Number = 0;
  DestField Dest;
  uint16_t Dist = 0;
  TimeOfDay Time;
  TimeOfDay Depart;
  TimeOfDay Arrive;
  uint16_t Price = 0;
  uint16_t Seat = 0;
};

using TrainRecordBytes = std::array<uint8_t, kTrainRecordSize>;

// Byte for byte as stored: fields packed, numbers low byte first.
TrainRecordBytes EncodeTrain(const TrainRecord& record);
TrainRecord DecodeTrain(const TrainRecordBytes& bytes);

// The destination's text. A damaged length above 20 gives the whole room and
// never more. As a view into `dest`, or as a string.
std::string_view DestView(const DestField& dest);
std::string DestText(const DestField& dest);

// Sets the destination to `text` (at most 20 characters are kept) and clears
// the room behind it.
void SetDest(DestField& dest, std::string_view text);

#endif  // VELMORA_TRAINS_TRAIN_RECORD_H_
