/*
 * Converts trains between the struct the program works with and the flat bytes the base stores,
 * and handles the destination's text. EncodeTrain and DecodeTrain use the same fixed offsets, so a
 * field moved in one must move in the other. Neither checks values.
 */
#include "trains/train_record.h"

#include <algorithm>

namespace {

// 300 is 0x012C and goes in as 0x2C, then 0x01.
void PutWord(TrainRecordBytes& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

uint16_t GetWord(const TrainRecordBytes& bytes, size_t at) {
  // The shift binds before the OR, and works on an int, so the high byte is not lost.
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

void PutTime(TrainRecordBytes& bytes, size_t at, TimeOfDay t) {
  // Minute comes first: 14:05 is stored as 5, 14.
  bytes[at] = t.Minute;
  bytes[at + 1] = t.Hour;
}

TimeOfDay GetTime(const TrainRecordBytes& bytes, size_t at) {
  return TimeOfDay{bytes[at], bytes[at + 1]};
}

}  // namespace

TrainRecordBytes EncodeTrain(const TrainRecord& record) {
  TrainRecordBytes bytes{};
  PutWord(bytes, 0, record.Number);
  // Copied unclamped, so even a damaged length survives a rewrite; DestView does the limiting.
  bytes[2] = record.Dest.length;
  std::copy(record.Dest.room.begin(), record.Dest.room.end(), bytes.begin() + 3);
  PutWord(bytes, 23, record.Dist);
  PutTime(bytes, 25, record.Time);
  PutTime(bytes, 27, record.Depart);
  PutTime(bytes, 29, record.Arrive);
  PutWord(bytes, 31, record.Price);
  PutWord(bytes, 33, record.Seat);
  return bytes;
}

TrainRecord DecodeTrain(const TrainRecordBytes& bytes) {
  TrainRecord record;
  record.Number = GetWord(bytes, 0);
  record.Dest.length = bytes[2];
  std::copy(bytes.begin() + 3, bytes.begin() + 23, record.Dest.room.begin());
  record.Dist = GetWord(bytes, 23);
  record.Time = GetTime(bytes, 25);
  record.Depart = GetTime(bytes, 27);
  record.Arrive = GetTime(bytes, 29);
  record.Price = GetWord(bytes, 31);
  record.Seat = GetWord(bytes, 33);
  return record;
}

std::string_view DestView(const DestField& dest) {
  size_t length = std::min<size_t>(dest.length, kDestRoom);
  return {reinterpret_cast<const char*>(dest.room.data()), length};
}

std::string DestText(const DestField& dest) { return std::string(DestView(dest)); }

void SetDest(DestField& dest, std::string_view text) {
  size_t length = std::min(text.size(), kDestRoom);
  dest.length = static_cast<uint8_t>(length);
  // Clearing must precede the copy, or it would wipe the new text.
  dest.room.fill(0);
  std::copy_n(text.begin(), length, dest.room.begin());
}
