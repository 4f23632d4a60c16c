// The side file kovra.dat-journal, byte by byte: what a booking will change,
// written before it changes anything (booking.h). Numbers are low byte
// first; the check sum is FNV-1a of every byte before it.
//
//   offset  size  what
//   0       4     the mark "VBK1"; four zero bytes once the booking is done
//   4       8     the record's index
//   12      35    the record as it is before the booking
//   47      35    the record as the booking leaves it
//   82      8     where in the log the ticket begins
//   90      4     the ticket's length n, at most kMostTicketBytes
//   94      n     the ticket
//   94 + n  4     the check sum
//
// The file is written over in place from its first byte, and bytes behind
// the check sum are left over from a longer booking before. Anything that
// is neither cleared nor whole, a side file of an earlier release among
// them, is torn: a booking that never began to change the files.
#ifndef VELMORA_TRAINS_SIDE_FILE_H_
#define VELMORA_TRAINS_SIDE_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "trains/office_files.h"
#include "trains/train_record.h"

// More than the longest ticket the fields can make.
inline constexpr size_t kMostTicketBytes = 4096;
inline constexpr size_t kSideFileHead = 94;
inline constexpr size_t kMostSideFileBytes = kSideFileHead + kMostTicketBytes + 4;
// The bytes that clear a side file, at its start.
inline constexpr size_t kSideFileMarkBytes = 4;

// What a booking will change: the ticket at `ticket_at` in the log, and the
// record at `index` from `old_bytes` to `new_bytes`.
struct SideFileBooking {
  TrainIndex index = kNoTrain;
  TrainRecordBytes old_bytes{};
  TrainRecordBytes new_bytes{};
  int64_t ticket_at = 0;
  std::string ticket;
};

enum class SideFileState { kCleared, kTorn, kWhole };

std::string EncodeSideFile(const SideFileBooking& booking);

// What `bytes`, the side file's first bytes, hold; `booking` is filled in
// when they are whole, with whatever numbers they hold: whether a booking
// could have written them is for the one who finishes it to judge.
SideFileState DecodeSideFile(std::string_view bytes, SideFileBooking& booking);

#endif  // VELMORA_TRAINS_SIDE_FILE_H_
