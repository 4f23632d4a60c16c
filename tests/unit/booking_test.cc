// A booking as one change across the log and the base: what a commit leaves,
// and what the next window to open the base makes of a side file that a
// kill or a power cut left, a colleague made up, or something else holds.
// The invariants named are those of trains/booking.h.
#include "trains/booking.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "console/files/file_locks.h"
#include "screens/add_records.h"
#include "screens/book_ticket.h"
#include "tests/unit/console_fixture.h"
#include "tests/unit/train_bytes.h"
#include "trains/office_files.h"
#include "trains/ticket_log.h"
#include "trains/train_file.h"

namespace {

constexpr char kSideFile[] = "kovra.dat-journal";
constexpr char kCleared[] = "\0\0\0\0";

std::string Record(uint16_t seat, uint16_t number = 101) {
  return Records({MakeTrain(number, "Moscow", 1850, {50, 5}, {30, 22}, {20, 4}, 120, seat)});
}

std::string Ticket(const std::string& name, uint16_t number = 101) {
  return "Name: " + name + "\r\nPassport number: P\r\nTrain number: " + std::to_string(number) +
         "\r\nDestination: Moscow\r\nDeparture: 22:30\r\nSeat: S\r\n"
         "------------------------------------\r\n";
}

std::string Number(uint64_t value, int size) {
  std::string bytes;
  for (int i = 0; i < size; ++i) bytes += static_cast<char>(value >> (8 * i));
  return bytes;
}

// A side file as a commit writes it: the mark, the index, both records, the
// ticket's place and length, the ticket, and the FNV-1a sum of all that,
// numbers low byte first.
std::string SideFile(uint64_t index, const std::string& old_record, const std::string& new_record,
                     uint64_t ticket_at, const std::string& ticket) {
  std::string bytes = "VBK1" + Number(index, 8) + old_record + new_record + Number(ticket_at, 8) +
                      Number(ticket.size(), 4) + ticket;
  uint32_t sum = 2166136261u;
  for (char c : bytes) sum = (sum ^ static_cast<uint8_t>(c)) * 16777619u;
  return bytes + Number(sum, 4);
}

// A side file of the release before, which wrote a count back alone.
std::string EarlierSideFile(const std::string& old_record, const std::string& new_record) {
  std::string bytes = "VWB1" + Number(1, 8) + old_record + new_record;
  uint32_t sum = 2166136261u;
  for (char c : bytes) sum = (sum ^ static_cast<uint8_t>(c)) * 16777619u;
  return bytes + Number(sum, 4);
}

class BookingTest : public ConsoleTest {
 protected:
  // A base whose record 1 is `record`, between two others.
  static std::string BaseWith(const std::string& record) {
    return Records({MakeTrain(7)}) + record + Records({MakeTrain(9)});
  }

  // The list, as any window that opens the base: gives its exit code.
  int OpenAndRead() {
    Restart();
    return Run([] {
      OpenTrainFile(kInTest);
      TrainRecord first;
      ReadTrain(first, kInTest);
      CloseTrainFile(kInTest);
    });
  }

  // A booking of train 101 by `name` from start to end.
  int Book(const std::string& name) {
    Restart();
    device.Type("101\r" + name + "\rP\rS\r");
    return Run(BookTicket);
  }

  const std::string earlier_ = Ticket("Earlier", 7);
  const std::string ticket_ = Ticket("Ann");
  const std::string side_file_ = SideFile(1, Record(256), Record(255), earlier_.size(), ticket_);
};

TEST_F(BookingTest, ACommitLogsTheTicketTakesTheSeatAndClearsTheSideFileInPlace) {
  WriteFile("kovra.dat", BaseWith(Record(256)));
  WriteFile("kovra.txt", earlier_);
  EXPECT_EQ(Book("Ann"), kReturned);
  EXPECT_EQ(ReadFile("kovra.txt"), earlier_ + ticket_);
  EXPECT_EQ(ReadFile("kovra.dat"), BaseWith(Record(255)));
  // Kept for the next booking, which writes over it: the whole booking, but
  // for its mark.
  std::string left = ReadFile(kSideFile);
  EXPECT_EQ(left, std::string(kCleared, 4) + side_file_.substr(4));
  EXPECT_EQ(Book("Bob"), kReturned);
  EXPECT_EQ(ReadFile("kovra.dat"), BaseWith(Record(254)));
  EXPECT_EQ(ReadFile("kovra.txt"), earlier_ + ticket_ + Ticket("Bob"));
  EXPECT_EQ(ReadFile(kSideFile).substr(0, 4), std::string(kCleared, 4));
}

TEST_F(BookingTest, TheNextOpenFinishesWhatAKillOrAPowerCutLeft) {
  const std::string torn_side_file = side_file_.substr(0, 120);
  std::string bad_sum = side_file_;
  bad_sum[20] ^= 1;
  // A ticket written across a sector boundary, its later sector on the disk
  // and its earlier one not.
  std::string sector_torn = std::string(30, '\0') + ticket_.substr(30, 50);
  struct {
    const char* what;
    std::string side_file;
    std::string record;  // record 1 as the cut left it
    std::string log;
    std::string record_after;
    std::string log_after;
  } cases[] = {
      // Invariants 1 and 2: the ticket is the booking; without it, nothing.
      {"cut before the ticket", side_file_, Record(256), earlier_, Record(256), earlier_},
      {"cut in the ticket", side_file_, Record(256), earlier_ + ticket_.substr(0, 50), Record(256),
       earlier_},
      {"a ticket torn at a sector", side_file_, Record(256), earlier_ + sector_torn, Record(256),
       earlier_},
      {"the ticket whole, the count not written", side_file_, Record(256), earlier_ + ticket_,
       Record(255), earlier_ + ticket_},
      {"the count torn, new low byte", side_file_, Record(511), earlier_ + ticket_, Record(255),
       earlier_ + ticket_},
      {"the count torn, new high byte", side_file_, Record(0), earlier_ + ticket_, Record(255),
       earlier_ + ticket_},
      // Invariant 6: what is done stays done.
      {"done, the side file not yet cleared", side_file_, Record(255), earlier_ + ticket_,
       Record(255), earlier_ + ticket_},
      {"booked again since", side_file_, Record(254), earlier_ + ticket_, Record(254),
       earlier_ + ticket_},
      // Invariant 5: the ticket must be the log's last.
      {"something after the ticket", side_file_, Record(256), earlier_ + ticket_ + "x", Record(256),
       earlier_ + ticket_ + "x"},
      {"the log gone", side_file_, Record(256), "", Record(256), ""},
      // Torn, cleared or of another release: no booking began.
      {"the side file torn", torn_side_file, Record(256), earlier_, Record(256), earlier_},
      {"its sum wrong", bad_sum, Record(511), earlier_, Record(511), earlier_},
      {"the side file empty", "", Record(256), earlier_, Record(256), earlier_},
      {"the side file cleared", kCleared + side_file_.substr(4), Record(256), earlier_, Record(256),
       earlier_},
      {"a side file of the release before", EarlierSideFile(Record(256), Record(255)), Record(256),
       earlier_, Record(256), earlier_},
  };
  for (const auto& c : cases) {
    WriteFile("kovra.dat", BaseWith(c.record));
    WriteFile(kSideFile, c.side_file);
    std::filesystem::remove("kovra.txt");
    if (!c.log.empty()) WriteFile("kovra.txt", c.log);
    EXPECT_EQ(OpenAndRead(), kReturned) << c.what;
    EXPECT_EQ(ReadFile("kovra.dat"), BaseWith(c.record_after)) << c.what;
    EXPECT_EQ(ReadFile("kovra.txt"), c.log_after) << c.what;
    EXPECT_EQ(ReadFile(kSideFile).substr(0, 4), c.side_file.empty() ? "" : std::string(kCleared, 4))
        << c.what;
    // Invariant 6: a second finishing changes nothing.
    WriteFile(kSideFile, c.side_file);
    EXPECT_EQ(OpenAndRead(), kReturned) << c.what;
    EXPECT_EQ(ReadFile("kovra.dat"), BaseWith(c.record_after)) << c.what;
    EXPECT_EQ(ReadFile("kovra.txt"), c.log_after) << c.what;
  }
}

TEST_F(BookingTest, ASideFileAskingForMoreThanABookingIsNeverGonePast) {
  // Invariant 7: whole, its sum right, and still refused with 5 before
  // anything of the base is read or written, by every screen.
  std::string record0 = Records({MakeTrain(7)});
  struct {
    const char* what;
    std::string side_file;
  } cases[] = {
      {"another train in record 0",
       SideFile(0, record0,
                Records({MakeTrain(666, "Elsewhere", 1, {0, 0}, {0, 0}, {0, 0}, 1, 9999)}),
                earlier_.size(), ticket_)},
      {"a count raised", SideFile(1, Record(256), Record(257), earlier_.size(), ticket_)},
      {"a count lowered by two", SideFile(1, Record(256), Record(254), earlier_.size(), ticket_)},
      {"below no seat", SideFile(1, Record(0), Record(65535), earlier_.size(), ticket_)},
      {"a record that is not there",
       SideFile(1, Record(256, 55), Record(255, 55), earlier_.size(), Ticket("Ann", 55))},
      {"past the base", SideFile(3, Record(256), Record(255), earlier_.size(), ticket_)},
      {"past any base",
       SideFile(uint64_t{1} << 60, Record(256), Record(255), earlier_.size(), ticket_)},
      {"a ticket of another train",
       SideFile(1, Record(256), Record(255), earlier_.size(), Ticket("Ann", 7))},
      {"no ticket at all", SideFile(1, Record(256), Record(255), earlier_.size(), "")},
  };
  for (const auto& c : cases) {
    const std::string base = BaseWith(Record(256));
    WriteFile("kovra.dat", base);
    WriteFile("kovra.txt", earlier_ + ticket_);
    WriteFile(kSideFile, c.side_file);
    EXPECT_EQ(OpenAndRead(), 5) << c.what;
    EXPECT_EQ(Book("Bob"), 5) << c.what;
    Restart();
    device.Type("9\rOmsk\r2700\r2:30\r23:45\r60\r5\rn");
    EXPECT_EQ(Run(AddRecords), 5) << c.what;
    EXPECT_EQ(ReadFile("kovra.dat"), base) << c.what;
    EXPECT_EQ(ReadFile("kovra.txt"), earlier_ + ticket_) << c.what;
    EXPECT_EQ(ReadFile(kSideFile), c.side_file) << c.what;
  }
}

TEST_F(BookingTest, SomethingElseOfTheSideFilesNameIsNeverFollowedAndTheBookingGoesOn) {
  enum Held { kFolder, kLink, kFifo };
  for (Held held : {kFolder, kLink, kFifo}) {
    WriteFile("kovra.dat", BaseWith(Record(256)));
    WriteFile("elsewhere", side_file_);  // what a link there would give
    std::filesystem::remove_all(kSideFile);
    std::filesystem::remove("kovra.txt");
    if (held == kFolder) {
      std::filesystem::create_directory(kSideFile);
    } else if (held == kLink) {
      std::filesystem::create_symlink("elsewhere", kSideFile);
    } else {
      ASSERT_EQ(mkfifo(kSideFile, 0666), 0);
    }
    EXPECT_EQ(Book("Ann"), kReturned) << held;
    EXPECT_EQ(ReadFile("kovra.dat"), BaseWith(Record(255))) << held;
    EXPECT_EQ(ReadFile("kovra.txt"), ticket_) << held;
    EXPECT_EQ(ReadFile("elsewhere"), side_file_) << held;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(kSideFile))) << held;
  }
}

TEST_F(BookingTest, AFolderThatTakesNoNewNameBooksWithoutASideFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root may make a name in any folder";
  WriteFile("kovra.dat", BaseWith(Record(256)));
  WriteFile("kovra.txt", earlier_);
  ASSERT_EQ(chmod(".", 0555), 0);
  EXPECT_EQ(Book("Ann"), kReturned);
  EXPECT_EQ(ReadFile("kovra.dat"), BaseWith(Record(255)));
  EXPECT_EQ(ReadFile("kovra.txt"), earlier_ + ticket_);
  EXPECT_FALSE(Exists(kSideFile));
}

TEST_F(BookingTest, ASideFileOfACommitStillGoingOnIsLeftToItsWindow) {
  // Invariant 3: the other window holds the commit byte and commits train
  // 101. A look-up leaves its side file to it and goes on at once; a booking
  // of that train waits for it, and reads the count as it leaves it.
  WriteFile("kovra.dat", BaseWith(Record(256)));
  WriteFile("kovra.txt", earlier_ + ticket_);
  WriteFile(kSideFile, side_file_);
  FileHandle other;
  ASSERT_EQ(FileOpen(other, "kovra.dat"), ErrorNumber::kNone);
  bool taken = false;
  ASSERT_EQ(FileTryLock(other, kCommitRange, LockKind::kExclusive, taken), ErrorNumber::kNone);
  ASSERT_TRUE(taken);
  TrainIndex index = kNoTrain;
  EXPECT_EQ(Run([&] { index = FindTrain(101); }), kReturned);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(device.pauses, 0);
  EXPECT_EQ(ReadFile("kovra.dat"), BaseWith(Record(256)));
  device.on_pause = [&] {
    if (other.fd < 0) return;
    const std::string done = Record(255);
    ASSERT_EQ(FileWriteAt(other, 35, done.data(), done.size(), true), ErrorNumber::kNone);
    WriteFile(kSideFile, kCleared + side_file_.substr(4));
    ASSERT_EQ(FileClose(other), ErrorNumber::kNone);
  };
  TrainRecord train;
  EXPECT_EQ(Run([&] {
              OpenTrainFile(kInTest);
              HoldTrain(1, kInTest);
              SeekTrain(1, kInTest);
              ReadTrain(train, kInTest);
              CloseTrainFile(kInTest);
            }),
            kReturned);
  EXPECT_GT(device.pauses, 0);
  EXPECT_EQ(train.Seat, 255);
}

TEST_F(BookingTest, TheCommitGoesOnlyToTheRecordReadWhileItIsThere) {
  const std::string base = BaseWith(Record(256));
  struct {
    const char* what;
    std::string meanwhile;  // the base as something else left it during the booking
    int stop;
    std::string after;
  } cases[] = {
      {"the base cut to nothing", "", 100, ""},
      {"the base cut before the record", base.substr(0, 50), 100, base.substr(0, 50)},
      {"another train in its place", Records({MakeTrain(7), MakeTrain(5)}), 100,
       Records({MakeTrain(7), MakeTrain(5)})},
      {"its count changed", BaseWith(Record(300)), 100, BaseWith(Record(300))},
      {"the same train, the base longer", base + Records({MakeTrain(1)}), kReturned,
       BaseWith(Record(255)) + Records({MakeTrain(1)})},
  };
  for (const auto& c : cases) {
    WriteFile("kovra.dat", base);
    std::filesystem::remove("kovra.txt");
    Restart();
    TrainRecord train;
    TrainHold hold;
    ASSERT_EQ(Run([&] {
                OpenTrainFile(kInTest);
                hold = HoldTrain(1, kInTest);
                SeekTrain(1, kInTest);
                ReadTrain(train, kInTest);
                CreateTicketLog(kInTest);
              }),
              kReturned);
    WriteFile("kovra.dat", c.meanwhile);  // in place: the open file is the one cut
    EXPECT_EQ(Run([&] { CommitBooking(hold, train, ticket_, kInTest, kInTest); }), c.stop)
        << c.what;
    EXPECT_EQ(ReadFile("kovra.dat"), c.after) << c.what;
    EXPECT_EQ(ReadFile("kovra.txt"), c.stop == kReturned ? ticket_ : "") << c.what;
  }
}

}  // namespace
