#include "trains/train_file.h"

#include <algorithm>
#include <utility>

#include "console/io_check.h"
#include "console/lock_wait.h"
#include "console/terminal/console.h"
#include "trains/booking.h"

TrainFileRun TrainFile;

namespace {

// How many records one shared lock of a reader covers: a scan takes one lock
// and learns the length once for so many reads.
constexpr int64_t kReadWindowRecords = 128;

// The end of the last whole record within `length`.
int64_t WholeRecordsEnd(int64_t length) { return length / kRecordBytes * kRecordBytes; }

TrainIndex CountTrains(const NamedFile& file, CheckPlace where) {
  int64_t length = 0;
  CheckResult(FileLength(file.file, length), where);
  return length / kRecordBytes;
}

void SeekTrainIn(NamedFile& file, TrainIndex index, CheckPlace where) {
  CheckResult(FileSeek(file.file, index * kRecordBytes), where);
}

// Before a record is read at the position: a shared lock on a window of
// records from there on, unless one covers it already, and the length
// learned under it, of whole records, so that the end test and the reads
// see whole records only. Can stop the program.
void LockReadWindow(CheckPlace where) {
  int64_t start = TrainFile.file.position;
  if (TrainFile.read_window.length > 0 && start >= TrainFile.read_window.start &&
      start + kRecordBytes <= TrainFile.read_window.start + TrainFile.read_window.length) {
    return;
  }
  LetGoOfTrainReads();
  ByteRange window{start, kReadWindowRecords * kRecordBytes};
  WaitForLock(TrainFile.file, window, LockKind::kShared, where);
  TrainFile.read_window = window;
  CheckResult(FileLearnLength(TrainFile.file), where);
  TrainFile.file.length = WholeRecordsEnd(TrainFile.file.length);  // a torn last one is none
}

// Adds `record` after the last whole record of the base as it is now, over a
// cut-short one, however the base has grown since it was opened. Can stop
// the program.
void AppendTrain(const TrainRecord& record, CheckPlace where) {
  FileHandle& file = TrainFile.file;
  ByteRange range;
  for (;;) {
    range = AppendRange(WholeRecordsEnd(file.length));
    WaitForLock(file, range, LockKind::kExclusive, where);
    CheckResult(FileLearnLength(file), where);
    if (WholeRecordsEnd(file.length) >= range.start) break;
    // Cut shorter meanwhile, by something else than a window of the office.
    LetGoOfLock(file, range, where);
  }
  int64_t end = WholeRecordsEnd(file.length);
  if (end + kRecordBytes > kRecordsLimit) CheckResult(ErrorNumber::kDiskWrite, where);
  CheckResult(FileSeek(file, end), where);
  TrainRecordBytes bytes = EncodeTrain(record);
  CheckResult(FileWrite(file, bytes.data(), bytes.size()), where);
  LetGoOfLock(file, range, where);
}

// A torn last record, which only a power cut during an entry or something
// other than the program leaves, is no record: the handle's length ends
// before it, so that no list or search stops at it. The open cuts it back,
// as the next entry would write over it, while no entry goes on; one that
// does writes over it itself. Can stop the program.
void CutTornRecord(CheckPlace where) {
  FileHandle& file = TrainFile.file;
  if (file.length % kRecordBytes == 0) return;
  ByteRange range = AppendRange(WholeRecordsEnd(file.length));
  bool taken = false;
  CheckResult(FileTryLock(file, range, LockKind::kExclusive, taken), where);
  if (taken) {
    CheckResult(FileLearnLength(file), where);
    int64_t end = std::max(range.start, WholeRecordsEnd(file.length));
    if (file.length > end) CheckResult(FileTruncate(file, end), where);
    LetGoOfLock(file, range, where);
  }
  file.length = WholeRecordsEnd(file.length);
}

}  // namespace

void LetGoOfTrainReads() {
  ByteRange window = std::exchange(TrainFile.read_window, ByteRange{});
  if (window.length > 0) LetGoOfLock(TrainFile.file, window, kReadUnlock);
}

void BindTrainFile() {
  TrainFile = TrainFileRun{{kTrainFileName, FileHandle{}}, ByteRange{}, kNoTrain};
}

void OpenTrainFile(CheckPlace where) {
  CheckResult(FileOpen(TrainFile.file, TrainFile.name), where);
  FinishBooking(TrainFile, kNoTrain, where);
  CutTornRecord(where);
}

void CreateTrainFile(CheckPlace where) {
  DrawScreen(where);  // the create syncs the folder, and may wait
  CheckResult(FileCreate(TrainFile.file, TrainFile.name), where);
  // Another window may have made the base a moment ago and added to it: what
  // is there stays, and the next write adds a record after it.
  FinishBooking(TrainFile, kNoTrain, where);
  if (TrainFile.file.length >= kRecordBytes) {
    SeekTrainIn(TrainFile, CountTrains(TrainFile, where), where);
  }
}

void OpenTrainFileAtEnd(NamedFile& file, CheckPlace where) {
  CheckResult(FileOpen(file.file, file.name), where);
  FinishBooking(file, kNoTrain, where);
  SeekTrainIn(file, CountTrains(file, kEntryEnd), kEntryEnd);
}

TrainIndex TrainCount(CheckPlace where) { return CountTrains(TrainFile, where); }

void SeekTrain(TrainIndex index, CheckPlace where) { SeekTrainIn(TrainFile, index, where); }

void ReadTrain(TrainRecord& record, CheckPlace where) {
  // The train this window holds no other window writes: it is read without
  // a lock that would keep other windows' commits of the trains near it
  // waiting while this one is at its "Personal data" screen.
  if (TrainFile.file.position != TrainFile.held * kRecordBytes) LockReadWindow(where);
  TrainRecordBytes bytes;
  ErrorNumber error = FileRead(TrainFile.file, bytes.data(), bytes.size());
  if (error == ErrorNumber::kNone) record = DecodeTrain(bytes);
  CheckResult(error, where);
}

void WriteTrain(const TrainRecord& record, CheckPlace where) {
  DrawScreen(where);  // the write syncs the file, and may wait
  AppendTrain(record, where);
}

bool TrainFileAtEnd(CheckPlace where) {
  int64_t position = 0;
  int64_t length = 0;
  ErrorNumber error = FilePosition(TrainFile.file, position);
  if (error == ErrorNumber::kNone) error = FileLength(TrainFile.file, length);
  CheckResult(error, where);
  return position >= length;
}

void CloseTrainFile(CheckPlace where) {
  TrainFile.read_window = ByteRange{};  // the close lets go of every lock of the file
  TrainFile.held = kNoTrain;
  CheckResult(FileClose(TrainFile.file), where);
}

TrainHold HoldTrain(TrainIndex index, CheckPlace where) {
  WaitForLock(TrainFile.file, HoldRange(index), LockKind::kExclusive, where);
  // The window that held it may have ended during its commit.
  FinishBooking(TrainFile, index, where);
  TrainFile.held = index;
  return TrainHold{index};
}

void OpenTrainAt(TrainIndex index, TrainRecord& record) {
  OpenTrainFile(kFoundOpen);
  SeekTrain(index, kFoundSeek);
  ReadTrain(record, kFoundRead);
}

TrainIndex FindTrain(uint16_t number) {
  TrainIndex index = kNoTrain;
  OpenTrainFile(kSearchOpen);
  bool found = false;
  while (!TrainFileAtEnd(kSearchAtEnd) && !found) {
    ++index;
    TrainRecord record;
    ReadTrain(record, kSearchRead);
    found = record.Number == number;
  }
  CloseTrainFile(kSearchClose);
  return found ? index : kNoTrain;
}
