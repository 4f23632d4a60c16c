// Where the windows of an office lock a base. Each record's own bytes are
// locked shared while a window reads them and exclusive while one writes
// them. The ranges past any length a base can reach stand for no bytes of
// it: one lock for the one write-back at a time (write_back.h), and one for
// each train, held by the window that books it.
#ifndef VELMORA_TRAINS_TRAIN_LOCKS_H_
#define VELMORA_TRAINS_TRAIN_LOCKS_H_

#include <cstdint>

#include "console/platform/file_locks.h"
#include "trains/train_record.h"

// A record index, counted from 0; -1 is no record. 64 bits, as the file
// positions it stands for, so a base of any size is reached whole.
using TrainIndex = int64_t;
inline constexpr TrainIndex kNoTrain = -1;

inline constexpr int64_t kRecordBytes = kTrainRecordSize;

// No base grows past this many bytes; an entry that would is refused as by
// a full disk.
inline constexpr int64_t kRecordsLimit = int64_t{1} << 62;

// `count` records from `first` on.
inline ByteRange RecordsRange(TrainIndex first, int64_t count) {
  return {first * kRecordBytes, count * kRecordBytes};
}

// Everywhere a record may be added from `end` on: an entry holds it while it
// adds one, so two entries never write at the same end.
inline ByteRange AppendRange(int64_t end) { return {end, kRecordsLimit - end}; }

inline constexpr ByteRange kWriteBackRange{kRecordsLimit, 1};

// The hold on the train at `index`, from a booking's read of its record to
// the write-back of the lowered count.
inline ByteRange HoldRange(TrainIndex index) { return {kRecordsLimit + 1 + index, 1}; }

#endif  // VELMORA_TRAINS_TRAIN_LOCKS_H_
