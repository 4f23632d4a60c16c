#include "trains/write_back.h"

#include <array>
#include <cstring>
#include <string>

#include "console/lock_wait.h"
#include "console/platform/console.h"

namespace {

// The side file: a mark, the index (8 bytes, low byte first), the old and
// the new record, and an FNV-1a check sum of all that (4 bytes): 86 bytes,
// within one disk sector.
constexpr std::array<uint8_t, 4> kMark = {'V', 'W', 'B', '1'};
constexpr size_t kIndexAt = kMark.size();
constexpr size_t kOldAt = kIndexAt + 8;
constexpr size_t kNewAt = kOldAt + kTrainRecordSize;
constexpr size_t kSumAt = kNewAt + kTrainRecordSize;
constexpr size_t kJournalSize = kSumAt + 4;
using JournalBytes = std::array<uint8_t, kJournalSize>;

struct Journal {
  TrainIndex index = kNoTrain;
  TrainRecordBytes old_bytes{};
  TrainRecordBytes new_bytes{};
};

std::string JournalName(const NamedFile& base) { return base.name + "-journal"; }

uint32_t CheckSum(const uint8_t* data, size_t size) {
  uint32_t sum = 2166136261u;
  for (size_t i = 0; i < size; ++i) sum = (sum ^ data[i]) * 16777619u;
  return sum;
}

JournalBytes EncodeJournal(const Journal& journal) {
  JournalBytes bytes{};
  std::memcpy(bytes.data(), kMark.data(), kMark.size());
  auto index = static_cast<uint64_t>(journal.index);
  for (size_t i = 0; i < 8; ++i) bytes[kIndexAt + i] = static_cast<uint8_t>(index >> (8 * i));
  std::memcpy(&bytes[kOldAt], journal.old_bytes.data(), kTrainRecordSize);
  std::memcpy(&bytes[kNewAt], journal.new_bytes.data(), kTrainRecordSize);
  uint32_t sum = CheckSum(bytes.data(), kSumAt);
  for (size_t i = 0; i < 4; ++i) bytes[kSumAt + i] = static_cast<uint8_t>(sum >> (8 * i));
  return bytes;
}

// False for a side file that is not whole: cut short, longer, or torn.
bool DecodeJournal(const uint8_t* bytes, size_t size, Journal& journal) {
  if (size != kJournalSize || std::memcmp(bytes, kMark.data(), kMark.size()) != 0) return false;
  uint32_t sum = 0;
  for (size_t i = 0; i < 4; ++i) sum |= uint32_t{bytes[kSumAt + i]} << (8 * i);
  if (sum != CheckSum(bytes, kSumAt)) return false;
  uint64_t index = 0;
  for (size_t i = 0; i < 8; ++i) index |= uint64_t{bytes[kIndexAt + i]} << (8 * i);
  journal.index = static_cast<TrainIndex>(index);
  std::memcpy(journal.old_bytes.data(), &bytes[kOldAt], kTrainRecordSize);
  std::memcpy(journal.new_bytes.data(), &bytes[kNewAt], kTrainRecordSize);
  return journal.index >= 0 && journal.index < kRecordsLimit / kRecordBytes;
}

// Every byte of `now` is the old record's or the new one's: what a write of
// the new record over the old can leave, all of it, none of it or part.
bool IsMixOf(const TrainRecordBytes& now, const Journal& journal) {
  for (size_t i = 0; i < now.size(); ++i) {
    if (now[i] != journal.old_bytes[i] && now[i] != journal.new_bytes[i]) return false;
  }
  return true;
}

void SeekRecord(FileHandle& file, TrainIndex index, CheckPlace where) {
  CheckResult(FileSeek(file, index * kRecordBytes), where);
}

// Reads the record at `index` as the base holds it now; false when the base
// no longer reaches that far.
bool ReadRecordAt(FileHandle& file, TrainIndex index, TrainRecordBytes& bytes, CheckPlace where) {
  CheckResult(FileLearnLength(file), where);
  if (file.length < (index + 1) * kRecordBytes) return false;
  SeekRecord(file, index, where);
  CheckResult(FileRead(file, bytes.data(), bytes.size()), where);
  return true;
}

// There is no side file that this window can use: none at all, or something
// else of that name, or one of another user that it may not read.
bool NoSideFile(ErrorNumber error) {
  return error == ErrorNumber::kFileNotFound || error == ErrorNumber::kAccessDenied;
}

// With the write-back lock held: what a side file tells is finished, or it
// is thrown away, and then it is removed.
void FinishLocked(NamedFile& base, CheckPlace where) {
  std::array<uint8_t, kJournalSize + 1> bytes{};  // one more: a longer file is no side file
  size_t size = 0;
  ErrorNumber error = FileReadSmall(JournalName(base), bytes.data(), bytes.size(), size);
  if (NoSideFile(error)) return;
  CheckResult(error, where);
  Journal journal;
  if (DecodeJournal(bytes.data(), size, journal)) {
    ByteRange record = RecordsRange(journal.index, 1);
    WaitForLock(base.file, record, LockKind::kExclusive, where);
    TrainRecordBytes now{};
    if (ReadRecordAt(base.file, journal.index, now, where) && now != journal.new_bytes &&
        IsMixOf(now, journal)) {
      SeekRecord(base.file, journal.index, where);
      CheckResult(FileWrite(base.file, journal.new_bytes.data(), kTrainRecordSize), where);
    }
    LetGoOfLock(base.file, record, where);
  }
  CheckResult(FileRemove(JournalName(base)), where);
}

// The side file, on the disk with its name before the record is touched. One
// that fails part-way is removed again; a torn one would be thrown away.
// False when the folder takes no new name (no write permission there, or
// something else of that name, which is never followed or written): the
// booking goes on without a side file, as safe as a write of a record ever
// was there.
bool WriteJournal(const NamedFile& base, const Journal& journal, CheckPlace where) {
  FileHandle file;
  ErrorNumber create_error = FileCreateNew(file, JournalName(base));
  if (create_error == ErrorNumber::kAccessDenied) return false;
  CheckResult(create_error, where);
  JournalBytes bytes = EncodeJournal(journal);
  ErrorNumber error = FileWrite(file, bytes.data(), bytes.size());
  ErrorNumber close_error = FileClose(file);
  if (error == ErrorNumber::kNone) error = close_error;
  if (error != ErrorNumber::kNone)
    (void)FileRemove(JournalName(base));  // the write's failure is what is reported
  CheckResult(error, where);
  return true;
}

}  // namespace

void WriteBackTrain(NamedFile& base, TrainIndex index, const TrainRecord& record,
                    CheckPlace where) {
  WaitForLock(base.file, kWriteBackRange, LockKind::kExclusive, where);
  FinishLocked(base, where);
  ByteRange range = RecordsRange(index, 1);
  WaitForLock(base.file, range, LockKind::kExclusive, where);
  Journal journal{index, {}, EncodeTrain(record)};
  if (!ReadRecordAt(base.file, index, journal.old_bytes, where) ||
      DecodeTrain(journal.old_bytes).Number != record.Number) {
    CheckResult(ErrorNumber::kDiskRead, where);  // the record read is not there any more
  }
  bool journaled = WriteJournal(base, journal, where);
  SeekRecord(base.file, index, where);
  ErrorNumber error = FileWrite(base.file, journal.new_bytes.data(), kTrainRecordSize);
  if (error != ErrorNumber::kNone) {
    // The part of the new bytes that went is undone. When that fails too,
    // the side file stays, and the next window to open the base finishes the
    // write-back.
    if (FileSeek(base.file, index * kRecordBytes) == ErrorNumber::kNone &&
        FileWrite(base.file, journal.old_bytes.data(), kTrainRecordSize) == ErrorNumber::kNone &&
        journaled) {
      (void)FileRemove(JournalName(base));
    }
    CheckResult(error, where);
  }
  if (journaled) CheckResult(FileRemove(JournalName(base)), where);
  LetGoOfLock(base.file, range, where);
  LetGoOfLock(base.file, kWriteBackRange, where);
}

void FinishWriteBack(NamedFile& base, CheckPlace where) {
  if (base.file.length < kRecordBytes) return;  // no record that a write-back could have left
  size_t size = 0;
  ErrorNumber error = FileReadSmall(JournalName(base), nullptr, 0, size);
  if (NoSideFile(error)) return;
  CheckResult(error, where);
  DrawScreen(where);  // finishing it syncs the base, and may wait
  int64_t position = base.file.position;
  WaitForLock(base.file, kWriteBackRange, LockKind::kExclusive, where);
  FinishLocked(base, where);
  LetGoOfLock(base.file, kWriteBackRange, where);
  CheckResult(FileSeek(base.file, position), where);
}
