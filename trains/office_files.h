// The files that the windows of an office share, and how they share them.
//
// The names, the ranges and their meanings below are a protocol between
// releases as much as between windows: windows of two releases may work on
// one folder at the same time, so a range keeps its meaning for good, and a
// new lock takes a range that no release has used.
//
// THE FILES
//   kovra.dat          the base: 35-byte records, in entry order
//   kovra.txt          the ticket log: 7 lines of text a ticket (ticket.h)
//   kovra.dat-journal  the side file of the booking being committed
//                      (booking.h); kept in place between bookings, cleared
//
// THE LOCKS (the kernel's locks of an open file description, file_locks.h)
//
//   kovra.dat
//   range                        kind       held by, and while
//   35 i .. 35 (i + 128)         shared     a reader: from its read of record
//                                           i until it reads past the window,
//                                           waits for anything or closes
//   35 i .. 35 i + 35            exclusive  a commit, or the finishing of one:
//                                           while record i is written
//   end of the last whole        exclusive  an entry: while it learns the
//     record .. 2^62                        real end and adds its record; an
//                                           open: while it cuts a torn last
//                                           record back
//   2^62 (kCommitRange)          exclusive  a commit or the finishing of one:
//                                           one at a time in the office, and
//                                           the side file is its meanwhile
//   2^62 + 1 + i (HoldRange)     exclusive  a booking's hold on the train at
//                                           index i: from before its read of
//                                           the record until the base closes
//   kovra.txt
//   the whole file (kWholeLog)   exclusive  while its end is tidied, a ticket
//                                           written, or a torn one cut
//
// THE LOCK ORDER
//   A window waits for a lock only while it holds none that comes after it
//   here, so no two windows ever wait for each other (the kernel finds no
//   deadlock between locks of an open file description):
//     1. a booking's hold on its train
//     2. the commit byte
//     3. the log
//     4. a record's 35 bytes
//   A reader and an entry hold nothing while they wait: a reader lets go of
//   its window before it waits for a lock or a key, and an entry's lock at
//   the end is its only one. A commit waits for the log and a record while
//   it holds its hold and the commit byte; the finishing of a commit at an
//   open waits for them holding the commit byte, and for the commit byte
//   holding at most a hold.
#ifndef VELMORA_TRAINS_OFFICE_FILES_H_
#define VELMORA_TRAINS_OFFICE_FILES_H_

#include <cstdint>

#include "console/files/file_locks.h"
#include "trains/train_record.h"

inline constexpr char kTrainFileName[] = "kovra.dat";
inline constexpr char kTicketLogName[] = "kovra.txt";
inline constexpr char kSideFileSuffix[] = "-journal";

// A record index, counted from 0; -1 is no record. 64 bits, as the file
// positions it stands for, so a base of any size is reached whole.
using TrainIndex = int64_t;
inline constexpr TrainIndex kNoTrain = -1;

inline constexpr int64_t kRecordBytes = kTrainRecordSize;

// No base grows past this many bytes; an entry that would is refused as by
// a full disk. The ranges from here on stand for no bytes of a base.
inline constexpr int64_t kRecordsLimit = int64_t{1} << 62;

// `count` records from `first` on.
inline ByteRange RecordsRange(TrainIndex first, int64_t count) {
  return {first * kRecordBytes, count * kRecordBytes};
}

// Everywhere a record may be added from `end` on.
inline ByteRange AppendRange(int64_t end) { return {end, kRecordsLimit - end}; }

// The one commit at a time. Earlier releases took it for the write-back of
// a seat count alone, under the same name.
inline constexpr ByteRange kCommitRange{kRecordsLimit, 1};

// The hold on the train at `index`.
inline ByteRange HoldRange(TrainIndex index) { return {kRecordsLimit + 1 + index, 1}; }

// All of the log, however long it grows.
inline constexpr ByteRange kWholeLog{0, 0};

#endif  // VELMORA_TRAINS_OFFICE_FILES_H_
