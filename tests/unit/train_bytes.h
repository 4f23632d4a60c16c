// Trains and bases made up for tests.
#ifndef VELMORA_TESTS_UNIT_TRAIN_BYTES_H_
#define VELMORA_TESTS_UNIT_TRAIN_BYTES_H_

#include <initializer_list>
#include <string>

#include "trains/train_record.h"

inline TrainRecord MakeTrain(uint16_t number, std::string_view dest = "Moscow",
                             uint16_t dist = 1850, TimeOfDay time = {50, 5},
                             TimeOfDay depart = {30, 22}, TimeOfDay arrive = {20, 4},
                             uint16_t price = 120, uint16_t seat = 45) {
  TrainRecord train;
  train.Number = number;
  SetDest(train.Dest, dest);
  train.Dist = dist;
  train.Time = time;
  train.Depart = depart;
  train.Arrive = arrive;
  train.Price = price;
  train.Seat = seat;
  return train;
}

// The bytes of a base holding `trains` in this order.
inline std::string Records(std::initializer_list<TrainRecord> trains) {
  std::string bytes;
  for (const TrainRecord& train : trains) {
    TrainRecordBytes record = EncodeTrain(train);
    bytes.append(record.begin(), record.end());
  }
  return bytes;
}

// `base` with the free seats of record `index` set to `seat`.
inline std::string WithSeat(std::string base, size_t index, uint16_t seat) {
  base[35 * index + 33] = static_cast<char>(seat & 0xFF);
  base[35 * index + 34] = static_cast<char>(seat >> 8);
  return base;
}

#endif  // VELMORA_TESTS_UNIT_TRAIN_BYTES_H_
