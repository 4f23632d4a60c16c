/*
 * Checks the 35-byte train record and the operations on a base of such records. The record tests
 * encode and decode in memory. The file tests put bytes into a base, call the operations inside
 * Run, which returns kReturned or the number the program stopped with, and then compare the file
 * byte for byte. The operations without a handle argument share TrainFile, so an open or create
 * has to come before a read, write, seek or count, and a close after them.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "console/helpers.h"
#include "console/io_check.h"
#include "tests/unit/console_fixture.h"
#include "tests/unit/train_bytes.h"
#include "trains/train_file.h"

namespace {

TEST(TrainRecordTest, FieldsLandOnTheirBytes) {
  // Number, Dist and Seat each have two different halves, so swapped bytes would show: 0x1234 must
  // lie as 0x34, 0x12. A time is written minute first, then hour.
  TrainRecord train = MakeTrain(0x1234, "AB", 0xBEEF, {5, 6}, {7, 8}, {9, 10}, 0xFFFF, 0x0102);
  TrainRecordBytes bytes = EncodeTrain(train);
  const std::vector<std::pair<size_t, uint8_t>> expected = {
      {0, 0x34},  {1, 0x12},  {2, 2},     {3, 'A'},   {4, 'B'},  {5, 0},  {22, 0},
      {23, 0xEF}, {24, 0xBE}, {25, 5},    {26, 6},    {27, 7},   {28, 8}, {29, 9},
      {30, 10},   {31, 0xFF}, {32, 0xFF}, {33, 0x02}, {34, 0x01}};
  for (auto [offset, value] : expected) EXPECT_EQ(bytes[offset], value) << "offset " << offset;
  EXPECT_EQ(bytes.size(), 35u);
}

TEST(TrainRecordTest, DecodingKeepsTheDestRoomAsRead) {
  TrainRecordBytes bytes;
  // Fills all 35 bytes with different values, 0xA0 to 0xC2, so a field that is dropped or moved
  // breaks the round trip. With a length of 3, the text is bytes 3 to 5, but the rest of the room,
  // up to byte 22, must survive as well.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(0xA0 + i);
  bytes[2] = 3;
  EXPECT_EQ(EncodeTrain(DecodeTrain(bytes)), bytes);
  EXPECT_EQ(DestText(DecodeTrain(bytes).Dest), "\xA3\xA4\xA5");
}

TEST(TrainRecordTest, DamagedDestLengthStopsAtTheRoom) {
  TrainRecordBytes bytes{};
  // The length byte claims 200 characters where the room has 20, bytes 3 to 22. The 'y' after them
  // belongs to Dist and would turn up in the text if the length were believed.
  bytes[2] = 200;
  for (size_t i = 3; i < 23; ++i) bytes[i] = 'x';
  bytes[23] = 'y';
  EXPECT_EQ(DestText(DecodeTrain(bytes).Dest), std::string(20, 'x'));
}

class TrainFileTest : public ConsoleTest {};

TEST_F(TrainFileTest, FindTrainTakesTheFirstMatchOnAllSixteenBits) {
  // Train 7 is there twice, and the scan must stop at index 0. A comparison on 15 bits would take
  // 32767 for 65535 and answer 1 instead of kNoTrain.
  WriteFile("kovra.dat", Records({MakeTrain(7), MakeTrain(65535), MakeTrain(7), MakeTrain(32768)}));
  struct {
    uint16_t number;
    TrainIndex index;
  } cases[] = {{7, 0}, {65535, 1}, {32768, 3}, {1, kNoTrain}, {32767, kNoTrain}};
  for (auto c : cases) {
    TrainIndex index = -2;
    EXPECT_EQ(Run([&] { index = FindTrain(c.number); }), kReturned);
    EXPECT_EQ(index, c.index) << c.number;
    EXPECT_LT(TrainFile.file.fd, 0) << "left open";
  }
}

TEST_F(TrainFileTest, EmptyBaseFindsNothing) {
  WriteFile("kovra.dat", "");
  TrainIndex index = 0;
  EXPECT_EQ(Run([&] { index = FindTrain(0); }), kReturned);
  EXPECT_EQ(index, kNoTrain);
}

TEST_F(TrainFileTest, AnOpenCutsATornLastRecordBackUnlessAnEntryWritesIt) {
  // What a power cut during an entry leaves: the scan ends before it.
  const std::string two = Records({MakeTrain(1), MakeTrain(2)});
  // 60 bytes are one whole record and the first 25 bytes of the second, so 10 are missing.
  WriteFile("kovra.dat", two.substr(0, 60));
  TrainIndex index = 0;
  EXPECT_EQ(Run([&] { index = FindTrain(2); }), kReturned);
  EXPECT_EQ(index, kNoTrain);
  EXPECT_EQ(ReadFile("kovra.dat"), two.substr(0, 35));
  // An entry of another window that is adding the record: the scan waits
  // for it and finds it whole.
  WriteFile("kovra.dat", two.substr(0, 60));
  FileHandle other;
  ASSERT_EQ(FileOpen(other, "kovra.dat"), ErrorNumber::kNone);
  bool taken = false;
  ASSERT_EQ(FileTryLock(other, AppendRange(35), LockKind::kExclusive, taken), ErrorNumber::kNone);
  ASSERT_TRUE(taken);
  device.on_pause = [&] {
    // A close leaves the descriptor negative, so later pauses do nothing. The first one completes
    // the record before it closes the file, which also gives up the lock: the waiting scan must
    // not get in while the record is still short.
    if (other.fd < 0) return;
    ASSERT_EQ(FileWriteAt(other, 60, two.data() + 60, 10, true), ErrorNumber::kNone);
    ASSERT_EQ(FileClose(other), ErrorNumber::kNone);
  };
  EXPECT_EQ(Run([&] { index = FindTrain(2); }), kReturned);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(ReadFile("kovra.dat"), two);
  // Another window reading there: the cut waits for a later open, and the
  // scan ends before the torn record all the same.
  WriteFile("kovra.dat", two.substr(0, 60));
  FileHandle reader;
  ASSERT_EQ(FileOpen(reader, "kovra.dat"), ErrorNumber::kNone);
  ASSERT_EQ(FileTryLock(reader, RecordsRange(0, 128), LockKind::kShared, taken),
            ErrorNumber::kNone);
  ASSERT_TRUE(taken);
  // The torn record stays in the file this time, so the scan itself has to leave out the 25 bytes
  // that make no whole record.
  EXPECT_EQ(Run([&] { index = FindTrain(2); }), kReturned);
  EXPECT_EQ(index, kNoTrain);
  EXPECT_EQ(ReadFile("kovra.dat"), two.substr(0, 60));
  ASSERT_EQ(FileClose(reader), ErrorNumber::kNone);
}

TEST_F(TrainFileTest, EntryAtTheEndWritesOverAShortRecord) {
  // 50 bytes hold record 0 and 15 bytes of record 1. The end for an entry is the last whole
  // record's end, byte 35, so train 3 takes the torn record's place and no stray bytes are left in
  // between.
  WriteFile("kovra.dat", Records({MakeTrain(1), MakeTrain(2)}).substr(0, 50));
  EXPECT_EQ(Run([] {
              OpenTrainFileAtEnd(TrainFile, kInTest);
              WriteTrain(MakeTrain(3), kInTest);
              CloseTrainFile(kInTest);
            }),
            kReturned);
  EXPECT_EQ(ReadFile("kovra.dat"), Records({MakeTrain(1), MakeTrain(3)}));
}

TEST_F(TrainFileTest, OpenAtTheEndWorksOnTheHandleItIsGiven) {
  WriteFile("other.dat", Records({MakeTrain(1), MakeTrain(2)}));
  NamedFile other{"other.dat", FileHandle{}};
  EXPECT_EQ(Run([&] { OpenTrainFileAtEnd(other, kInTest); }), kReturned);
  EXPECT_LT(TrainFile.file.fd, 0);
  int64_t position = 0;
  EXPECT_EQ(FilePosition(other.file, position), ErrorNumber::kNone);
  // Two records of 35 bytes: the handle stands right behind them, ready for a write without a
  // seek.
  EXPECT_EQ(position, 70);
  TrainRecordBytes bytes = EncodeTrain(MakeTrain(3));
  EXPECT_EQ(FileWrite(other.file, bytes.data(), bytes.size()), ErrorNumber::kNone);
  EXPECT_EQ(FileClose(other.file), ErrorNumber::kNone);
  EXPECT_EQ(ReadFile("other.dat"), Records({MakeTrain(1), MakeTrain(2), MakeTrain(3)}));
}

TEST_F(TrainFileTest, OpenFailuresGiveTheirErrorNumbers) {
  // A missing base gives 2; a folder of that name and a read-only base both give 5.
  EXPECT_EQ(Run([] { OpenTrainFile(kInTest); }), 2);
  std::filesystem::create_directory("kovra.dat");
  EXPECT_EQ(Run([] { OpenTrainFile(kInTest); }), 5);
  std::filesystem::remove("kovra.dat");
  WriteFile("kovra.dat", Records({MakeTrain(1)}));
  chmod("kovra.dat", 0444);  // read-only, for root too
  EXPECT_EQ(Run([] { OpenTrainFile(kInTest); }), 5);
  // A base that is there but refuses to be opened counts as not existing here, and the check
  // leaves no error pending. A caller may therefore go on to create it, and that create must fail
  // with 5 and keep the bytes.
  EXPECT_FALSE(FileExists("kovra.dat"));
  EXPECT_EQ(console_run.IoStatus, ErrorNumber::kNone);
  EXPECT_EQ(Run([] { CreateTrainFile(kInTest); }), 5);
  EXPECT_EQ(ReadFile("kovra.dat"), Records({MakeTrain(1)}));
}

TEST_F(TrainFileTest, CreateOfABaseMadeMeanwhileAddsToItAndNeverCutsIt) {
  // Another window found no base either and made it first.
  WriteFile("kovra.dat", Records({MakeTrain(1)}));
  EXPECT_EQ(Run([] {
              CreateTrainFile(kInTest);
              WriteTrain(MakeTrain(2), kInTest);
              CloseTrainFile(kInTest);
            }),
            kReturned);
  EXPECT_EQ(ReadFile("kovra.dat"), Records({MakeTrain(1), MakeTrain(2)}));
}

TEST_F(TrainFileTest, OperationsOnAClosedFileGive103) {
  const std::function<void()> operations[] = {
      [] { SeekTrain(0, kInTest); },
      [] {
        TrainRecord train;
        ReadTrain(train, kInTest);
      },
      [] { WriteTrain(TrainRecord{}, kInTest); },
      [] { TrainFileAtEnd(kInTest); },
      [] { TrainCount(kInTest); },
      [] { CloseTrainFile(kInTest); },
  };
  for (const auto& operation : operations) {
    // Clears what the operation before left behind, so that each 103 comes from the operation
    // under test.
    console_run.IoStatus = ErrorNumber::kNone;
    EXPECT_EQ(Run(operation), 103);
  }
}

TEST_F(TrainFileTest, FullDiskStopsWith101AndKeepsEarlierRecords) {
  WriteFile("kovra.dat", Records({MakeTrain(1)}));
  struct rlimit old_limit;
  getrlimit(RLIMIT_FSIZE, &old_limit);
  struct rlimit limit = old_limit;
  // The limit of 55 bytes leaves room for 20 of the new record's 35, so the write fails halfway.
  // Only the soft limit is lowered, which lets the process raise it again afterwards.
  limit.rlim_cur = 35 + 20;
  // By default this signal would end the test process at the limit; ignored, it lets the write
  // fail with an error instead.
  std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &limit);
  int stop = Run([] {
    OpenTrainFileAtEnd(TrainFile, kInTest);
    WriteTrain(MakeTrain(2), kInTest);
  });
  // Put back before any check, since the limit holds for every file this process writes.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  EXPECT_EQ(stop, 101);
  EXPECT_EQ(ReadFile("kovra.dat"), Records({MakeTrain(1)}));  // the part written is taken back
}

TEST_F(TrainFileTest, IndicesReachPastSixteenBits) {
  std::string base = Records({MakeTrain(1)});
  std::string many;
  // Index 40000 is past 32767: kept in a signed 16-bit number it would come out as -25536.
  for (int i = 0; i < 40000; ++i) many += base;
  many += Records({MakeTrain(2)});
  WriteFile("kovra.dat", many);
  TrainIndex index = 0;
  EXPECT_EQ(Run([&] { index = FindTrain(2); }), kReturned);
  EXPECT_EQ(index, 40000);
}

TEST_F(TrainFileTest, EntryIntoABaseOfFourBillionRecordsAddsAtItsEnd) {
  // A sparse file of 2^32 records and a bit: the count and the position are
  // wider than 32 bits, or the new record lands over an old one.
  const int64_t records = int64_t{1} << 32;
  // 150,323,855,360 bytes of whole records and 10 bytes of a torn one, which the entry has to
  // write over.
  const int64_t length = records * 35 + 10;
  {
    FileHandle file;
    ASSERT_EQ(FileCreate(file, "kovra.dat"), ErrorNumber::kNone);
    if (FileTruncate(file, length) != ErrorNumber::kNone) {
      GTEST_SKIP() << "no sparse file of 150 GB here";
    }
    ASSERT_EQ(FileClose(file), ErrorNumber::kNone);
  }
  TrainIndex count = 0;
  EXPECT_EQ(Run([&] {
              OpenTrainFileAtEnd(TrainFile, kInTest);
              count = TrainCount(kInTest);
              WriteTrain(MakeTrain(77), kInTest);
              CloseTrainFile(kInTest);
            }),
            kReturned);
  // The 10 torn bytes do not count as a record.
  EXPECT_EQ(count, records);
  FileHandle file;
  ASSERT_EQ(FileOpen(file, "kovra.dat"), ErrorNumber::kNone);
  int64_t size = 0;
  EXPECT_EQ(FileLength(file, size), ErrorNumber::kNone);
  EXPECT_EQ(size, (records + 1) * 35);
  TrainRecordBytes bytes{};
  ASSERT_EQ(FileSeek(file, records * 35), ErrorNumber::kNone);
  ASSERT_EQ(FileRead(file, bytes.data(), bytes.size()), ErrorNumber::kNone);
  EXPECT_EQ(DecodeTrain(bytes).Number, 77);
  // A count cut to 32 bits would be 0 here and put train 77 at byte 0, so the first record is read
  // back too.
  ASSERT_EQ(FileSeek(file, 0), ErrorNumber::kNone);
  ASSERT_EQ(FileRead(file, bytes.data(), bytes.size()), ErrorNumber::kNone);
  EXPECT_EQ(bytes, TrainRecordBytes{});  // the first record untouched
  EXPECT_EQ(FileClose(file), ErrorNumber::kNone);
}

}  // namespace
