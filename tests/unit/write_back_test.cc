// The side file of a booking's write-back, as a power cut or a window that
// ended during the write-back leaves it: the next window that opens the base
// finishes it or throws it away.
#include "trains/write_back.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console/platform/file_locks.h"
#include "tests/unit/console_fixture.h"
#include "tests/unit/train_bytes.h"
#include "trains/train_file.h"

namespace {

constexpr char kJournal[] = "kovra.dat-journal";

std::string Record(uint16_t seat) {
  return Records({MakeTrain(101, "Moscow", 1850, {50, 5}, {30, 22}, {20, 4}, 120, seat)});
}

// A side file as a write-back of record `index` from `old_record` to
// `new_record` writes it: a mark, the index, both records and the FNV-1a
// sum of all that, numbers low byte first.
std::string Journal(uint64_t index, const std::string& old_record, const std::string& new_record) {
  std::string bytes = "VWB1";
  for (int i = 0; i < 8; ++i) bytes += static_cast<char>(index >> (8 * i));
  bytes += old_record + new_record;
  uint32_t sum = 2166136261u;
  for (char c : bytes) sum = (sum ^ static_cast<uint8_t>(c)) * 16777619u;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(sum >> (8 * i));
  return bytes;
}

class WriteBackTest : public ConsoleTest {
 protected:
  // A base whose record 1 is `record`, between two others.
  static std::string BaseWith(const std::string& record) {
    return Records({MakeTrain(7)}) + record + Records({MakeTrain(9)});
  }
};

TEST_F(WriteBackTest, TheNextOpenFinishesAWholeSideFileOrThrowsItAway) {
  // 256 free seats booked to 255: both bytes of the count change, so a
  // write cut between them leaves 511 or 0.
  const std::string old_record = Record(256);
  const std::string new_record = Record(255);
  const std::string journal = Journal(1, old_record, new_record);
  std::string bad_sum = journal;
  bad_sum[20] ^= 1;
  struct {
    const char* what;
    std::string side_file;
    std::string record;  // record 1 as the cut left it
    std::string after;
  } cases[] = {
      {"the record not yet written", journal, old_record, new_record},
      {"the count torn, new low byte", journal, Record(511), new_record},
      {"the count torn, new high byte", journal, Record(0), new_record},
      {"the record written", journal, new_record, new_record},
      {"the train booked again since", journal, Record(254), Record(254)},
      {"the side file torn", journal.substr(0, 50), old_record, old_record},
      {"the side file empty", "", old_record, old_record},
      {"its sum wrong", bad_sum, Record(511), Record(511)},
      {"longer than a side file", journal + "x", old_record, old_record},
      {"of a record past the end", Journal(5, old_record, new_record), old_record, old_record},
  };
  for (const auto& c : cases) {
    WriteFile("kovra.dat", BaseWith(c.record));
    WriteFile(kJournal, c.side_file);
    Restart();
    TrainRecord first;
    EXPECT_EQ(Run([&] {
                OpenTrainFile(kInTest);
                ReadTrain(first, kInTest);  // from where an open leaves it
                CloseTrainFile(kInTest);
              }),
              kReturned)
        << c.what;
    EXPECT_EQ(first.Number, 7) << c.what;
    EXPECT_EQ(ReadFile("kovra.dat"), BaseWith(c.after)) << c.what;
    EXPECT_FALSE(Exists(kJournal)) << c.what;
  }
}

TEST_F(WriteBackTest, ASideFileOfAWriteBackStillGoingOnIsLeftToItsWindow) {
  const std::string old_record = Record(45);
  const std::string new_record = Record(44);
  WriteFile("kovra.dat", BaseWith(old_record));
  WriteFile(kJournal, Journal(1, old_record, new_record));
  FileHandle other;
  ASSERT_EQ(FileOpen(other, "kovra.dat"), ErrorNumber::kNone);
  bool taken = false;
  ASSERT_EQ(FileTryLock(other, kWriteBackRange, LockKind::kExclusive, taken), ErrorNumber::kNone);
  ASSERT_TRUE(taken);
  // The other window's write-back ends while this one waits for it: its
  // record is written, its side file removed.
  device.on_pause = [&] {
    if (other.fd < 0) return;
    ASSERT_EQ(FileSeek(other, 35), ErrorNumber::kNone);
    ASSERT_EQ(FileWrite(other, new_record.data(), new_record.size()), ErrorNumber::kNone);
    ASSERT_EQ(FileRemove(kJournal), ErrorNumber::kNone);
    ASSERT_EQ(FileClose(other), ErrorNumber::kNone);
  };
  TrainIndex index = kNoTrain;
  EXPECT_EQ(Run([&] { index = FindTrain(101); }), kReturned);
  EXPECT_EQ(index, 1);
  EXPECT_GT(device.pauses, 0);
  EXPECT_EQ(ReadFile("kovra.dat"), BaseWith(new_record));
}

TEST_F(WriteBackTest, ABookingLeavesNoSideFileAndGoesOnWhereNoneCanBeMade) {
  // Something else where the side file would go is refused as a folder
  // without write permission refuses a new name; a link there is never
  // followed, so the file it points to stays as it is.
  enum Taken { kFree, kFolder, kLink };
  for (Taken taken : {kFree, kFolder, kLink}) {
    WriteFile("kovra.dat", BaseWith(Record(256)));
    WriteFile("elsewhere", "kept");
    if (taken == kFolder) std::filesystem::create_directory(kJournal);
    if (taken == kLink) std::filesystem::create_symlink("elsewhere", kJournal);
    Restart();
    TrainRecord train;
    TrainIndex index = kNoTrain;
    EXPECT_EQ(Run([&] {
                index = FindTrain(101);
                OpenTrainAt(1, train);
                --train.Seat;
                SeekTrain(1, kInTest);
                WriteTrain(train, kInTest);
                CloseTrainFile(kInTest);
              }),
              kReturned)
        << taken;
    EXPECT_EQ(index, 1);
    EXPECT_EQ(ReadFile("kovra.dat"), BaseWith(Record(255))) << taken;
    EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(kJournal)), taken != kFree);
    EXPECT_EQ(ReadFile("elsewhere"), "kept") << taken;
    std::filesystem::remove(kJournal);
  }
}

}  // namespace
