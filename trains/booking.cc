#include "trains/booking.h"

#include <algorithm>
#include <array>
#include <string>

#include "console/lock_wait.h"
#include "console/terminal/console.h"
#include "trains/office_files.h"
#include "trains/side_file.h"
#include "trains/ticket.h"
#include "trains/ticket_log.h"

namespace {

constexpr size_t kSeatAt = kTrainRecordSize - 2;  // the count: the record's last two bytes
constexpr std::array<char, kSideFileMarkBytes> kClearedMark{};

std::string SideFileName(const NamedFile& base) { return base.name + kSideFileSuffix; }

// The bytes of `train` with one seat taken off its count.
TrainRecordBytes OneSeatTaken(TrainRecord train) {
  --train.Seat;
  return EncodeTrain(train);
}

// The side file as this window reaches it: open, when it is a regular file
// of that name, for reading and writing if the window may.
// A stop on the way leaves it to be closed here.
struct SideFile {
  SideFile() = default;
  SideFile(const SideFile&) = delete;
  SideFile& operator=(const SideFile&) = delete;
  ~SideFile() {
    if (file.fd >= 0) (void)FileClose(file);  // what a close says after a stop is nobody's
  }

  FileHandle file;
  bool writable = false;
};

// Opens the side file of `base`, when it is a regular file, for reading and
// writing if the window may, and gives what its name holds. A regular one
// that this window may not even read stops the program with 5. Can stop the
// program.
NameHolds OpenSideFile(const NamedFile& base, SideFile& side, bool read_only, CheckPlace where) {
  NameHolds holds = NameHolds::kNothing;
  ErrorNumber error = FileOpenItself(side.file, SideFileName(base), read_only, holds);
  if (error == ErrorNumber::kAccessDenied && holds == NameHolds::kRegularFile && !read_only) {
    error = FileOpenItself(side.file, SideFileName(base), true, holds);
    read_only = true;
  }
  if (holds == NameHolds::kRegularFile) CheckResult(error, where);
  side.writable = !read_only;
  return holds;
}

void CloseSideFile(SideFile& side, CheckPlace where) {
  if (side.file.fd >= 0) CheckResult(FileClose(side.file), where);
}

// What the side file holds, read up to the length its open learned: it is
// read only right after it is opened. Can stop the program.
SideFileState ReadSideFile(SideFile& side, SideFileBooking& booking, CheckPlace where) {
  std::string bytes(std::min<size_t>(kMostSideFileBytes, static_cast<size_t>(side.file.length)),
                    '\0');
  CheckResult(FileReadAt(side.file, 0, bytes.data(), bytes.size()), where);
  return DecodeSideFile(bytes, booking);
}

void ClearSideFile(SideFile& side, CheckPlace where) {
  CheckResult(FileWriteAt(side.file, 0, kClearedMark.data(), kClearedMark.size(), false), where);
}

// The record at `index` of `base` as it is now; false when the base no
// longer reaches that far. Can stop the program.
bool ReadRecordAt(FileHandle& base, TrainIndex index, TrainRecordBytes& bytes, CheckPlace where) {
  CheckResult(FileLearnLength(base), where);
  if (base.length < (index + 1) * kRecordBytes) return false;
  CheckResult(FileReadAt(base, index * kRecordBytes, bytes.data(), bytes.size()), where);
  return true;
}

// Every byte of `now` is the old record's or the new one's: what a write of
// the new record over the old can leave, all of it, none of it or part.
bool IsMixOf(const TrainRecordBytes& now, const SideFileBooking& booking) {
  for (size_t i = 0; i < now.size(); ++i) {
    if (now[i] != booking.old_bytes[i] && now[i] != booking.new_bytes[i]) return false;
  }
  return true;
}

// Invariant 7: the booking takes one seat of the train that stands at its
// index, and its ticket is that train's.
bool CouldBeBooking(const SideFileBooking& booking, const TrainRecordBytes& now) {
  TrainRecord old_train = DecodeTrain(booking.old_bytes);
  return old_train.Seat != 0 && booking.new_bytes == OneSeatTaken(old_train) &&
         std::equal(now.begin(), now.begin() + kSeatAt, booking.old_bytes.begin()) &&
         IsTicketOf(booking.ticket, old_train);
}

// Whether the ticket stands whole at its place in `log` and nothing follows
// it; otherwise a torn part of it (its own bytes where a power cut left
// them, zeros elsewhere) with nothing after is cut off. Can stop the
// program.
bool TicketGotThrough(FileHandle& log, const SideFileBooking& booking, CheckPlace where) {
  CheckResult(FileLearnLength(log), where);
  int64_t end = booking.ticket_at + static_cast<int64_t>(booking.ticket.size());
  if (log.length <= booking.ticket_at || log.length > end) return false;
  std::string there(static_cast<size_t>(log.length - booking.ticket_at), '\0');
  CheckResult(FileReadAt(log, booking.ticket_at, there.data(), there.size()), where);
  if (there == booking.ticket) return true;
  for (size_t i = 0; i < there.size(); ++i) {
    if (there[i] != booking.ticket[i] && there[i] != '\0') return false;
  }
  CheckResult(FileCutSynced(log, booking.ticket_at), where);
  return false;
}

// Looks for the ticket in the log, open or opened here. A log that is not
// there holds no ticket. Can stop the program.
bool TicketInLog(const SideFileBooking& booking, CheckPlace where) {
  NamedFile& log = TicketLog;
  bool opened_here = log.file.fd < 0;
  if (opened_here) {
    ErrorNumber error = FileOpen(log.file, log.name);
    if (error == ErrorNumber::kFileNotFound) return false;
    CheckResult(error, where);
  }
  WaitForLock(log.file, kWholeLog, LockKind::kExclusive, where);
  bool through = TicketGotThrough(log.file, booking, where);
  LetGoOfLock(log.file, kWholeLog, where);
  if (opened_here) CheckResult(FileClose(log.file), where);
  return through;
}

// Writes the new record where the record still holds the old one or a mix
// of the two (invariant 6). Can stop the program.
void TakeSeat(FileHandle& base, const SideFileBooking& booking, CheckPlace where) {
  ByteRange range = RecordsRange(booking.index, 1);
  WaitForLock(base, range, LockKind::kExclusive, where);
  TrainRecordBytes now{};
  if (ReadRecordAt(base, booking.index, now, where) && now != booking.new_bytes &&
      IsMixOf(now, booking)) {
    CheckResult(FileWriteAt(base, booking.index * kRecordBytes, booking.new_bytes.data(),
                            booking.new_bytes.size(), true),
                where);
  }
  LetGoOfLock(base, range, where);
}

// Invariant 7: a whole side file that no booking could have written is never
// gone past. Can stop the program.
void RefuseIfNoBooking(FileHandle& base, const SideFileBooking& booking, CheckPlace where) {
  TrainRecordBytes now{};
  bool there = booking.index >= 0 && booking.index < kRecordsLimit / kRecordBytes &&
               ReadRecordAt(base, booking.index, now, where);
  if (!there || !CouldBeBooking(booking, now)) CheckResult(ErrorNumber::kAccessDenied, where);
}

// With the commit byte held: the side file finished, thrown away or, out of
// this window's reach, the failure stop 5. Can stop the program.
void FinishLocked(FileHandle& base, SideFile& side, CheckPlace where) {
  SideFileBooking booking;
  SideFileState state = ReadSideFile(side, booking, where);
  if (state == SideFileState::kCleared) return;
  if (!side.writable) {
    if (state == SideFileState::kTorn) return;  // thrown away by whoever may
    CheckResult(ErrorNumber::kAccessDenied, where);
  }
  if (state == SideFileState::kWhole) {
    RefuseIfNoBooking(base, booking, where);
    if (TicketInLog(booking, where)) TakeSeat(base, booking, where);
  }
  ClearSideFile(side, where);
}

// Makes the side file anew, in place of one this window may not write to;
// false where the folder takes no new name. Can stop the program.
bool MakeSideFile(const NamedFile& base, SideFile& side, CheckPlace where) {
  if (side.file.fd >= 0) {
    CloseSideFile(side, where);
    ErrorNumber error = FileRemove(SideFileName(base));
    if (error == ErrorNumber::kAccessDenied) return false;
    CheckResult(error, where);
  }
  ErrorNumber error = FileCreateNew(side.file, SideFileName(base));
  if (error == ErrorNumber::kAccessDenied) return false;  // no room for a name, or one taken
  CheckResult(error, where);
  side.writable = true;
  return true;
}

// With the commit byte held: the side file finished, and ready for this
// booking; false when the booking goes without one. Can stop the program.
bool SideFileForCommit(NamedFile& base, SideFile& side, CheckPlace where) {
  NameHolds holds = OpenSideFile(base, side, false, where);
  if (holds == NameHolds::kSomethingElse) return false;
  if (holds == NameHolds::kNothing) return MakeSideFile(base, side, where);
  FinishLocked(base.file, side, where);
  return side.writable || MakeSideFile(base, side, where);
}

}  // namespace

void CommitBooking(const TrainHold& hold, const TrainRecord& train, std::string_view ticket,
                   CheckPlace ticket_where, CheckPlace count_where) {
  DrawScreen(ticket_where);  // the commit syncs, and may wait
  NamedFile& base = TrainFile;
  FileHandle& log = TicketLog.file;
  WaitForLock(base.file, kCommitRange, LockKind::kExclusive, count_where);
  SideFile side;
  bool journaled = SideFileForCommit(base, side, count_where);
  WaitForLock(log, kWholeLog, LockKind::kExclusive, ticket_where);
  SideFileBooking booking;
  booking.index = hold.index;
  booking.ticket_at = TidyLogEnd(log, false, ticket_where);
  // A log that holds nothing may be one that this window or another has
  // just made (CreateTicketLog): its name goes on the disk before a ticket
  // in it, or a seat, can count on it.
  if (booking.ticket_at == 0) CheckResult(FileSyncFolder(TicketLog.name), ticket_where);
  booking.ticket = ticket;
  ByteRange record = RecordsRange(hold.index, 1);
  WaitForLock(base.file, record, LockKind::kExclusive, count_where);
  booking.new_bytes = OneSeatTaken(train);
  if (!ReadRecordAt(base.file, hold.index, booking.old_bytes, count_where) ||
      booking.old_bytes != EncodeTrain(train)) {
    CheckResult(ErrorNumber::kDiskRead, count_where);  // the record read is not there any more
  }
  if (journaled) {
    std::string bytes = EncodeSideFile(booking);
    CheckResult(FileWriteAt(side.file, 0, bytes.data(), bytes.size(), true), count_where);
  }
  CheckResult(FileSeek(log, booking.ticket_at), ticket_where);
  CheckResult(FileWrite(log, ticket.data(), ticket.size()), ticket_where);
  LetGoOfLock(log, kWholeLog, ticket_where);
  int64_t at = hold.index * kRecordBytes;
  ErrorNumber error = FileWriteAt(base.file, at, booking.new_bytes.data(), kTrainRecordSize, true);
  if (error != ErrorNumber::kNone && !journaled) {
    // Without a side file nobody could finish the count: what part of the
    // new bytes went is undone, so that it is never a mix of the two.
    (void)FileWriteAt(base.file, at, booking.old_bytes.data(), kTrainRecordSize, true);
  }
  CheckResult(error, count_where);
  LetGoOfLock(base.file, record, count_where);
  if (journaled) {
    ClearSideFile(side, count_where);
    CloseSideFile(side, count_where);
  }
  LetGoOfLock(base.file, kCommitRange, count_where);
}

void FinishBooking(NamedFile& base, TrainIndex held, CheckPlace where) {
  if (base.file.length < kRecordBytes) return;  // no record that a booking could have left
  SideFile side;
  if (OpenSideFile(base, side, true, where) != NameHolds::kRegularFile) return;
  SideFileBooking booking;
  SideFileState state = ReadSideFile(side, booking, where);
  CloseSideFile(side, where);
  if (state == SideFileState::kCleared) return;
  if (state == SideFileState::kWhole) RefuseIfNoBooking(base.file, booking, where);
  // While another window holds the commit byte, the side file is its own
  // commit's, or one that its commit finishes before it begins: it is waited
  // for only where it names the train this window holds, which no other
  // window can be committing.
  bool taken = false;
  CheckResult(FileTryLock(base.file, kCommitRange, LockKind::kExclusive, taken), where);
  if (!taken) {
    if (state != SideFileState::kWhole || booking.index != held) return;
    DrawScreen(where);  // finishing it syncs the base, and may wait
    WaitForLock(base.file, kCommitRange, LockKind::kExclusive, where);
  }
  if (OpenSideFile(base, side, false, where) == NameHolds::kRegularFile) {
    FinishLocked(base.file, side, where);
    CloseSideFile(side, where);
  }
  LetGoOfLock(base.file, kCommitRange, where);
}
