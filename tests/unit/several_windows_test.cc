// Windows of an office on one base: each test plays a second window through
// a handle of its own on the same files, and acts for it while the program
// waits (ScriptedDevice::on_pause).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/files/file_locks.h"
#include "console/terminal/console.h"
#include "console/terminal/key_chars.h"
#include "screens/add_records.h"
#include "screens/book_ticket.h"
#include "screens/show_details.h"
#include "screens/view_base.h"
#include "tests/unit/console_fixture.h"
#include "tests/unit/train_bytes.h"
#include "trains/office_files.h"
#include "trains/ticket_log.h"
#include "trains/train_file.h"

namespace {

constexpr char kRule[] = "------------------------------------\r\n";

std::string Ticket(const std::string& name, const std::string& number, const std::string& dest) {
  return "Name: " + name + "\r\nPassport number: P\r\nTrain number: " + number +
         "\r\nDestination: " + dest + "\r\nDeparture: 22:30\r\nSeat: S\r\n" + kRule;
}

// The other window: its own open of a file, and the locks it holds there.
struct OtherWindow {
  explicit OtherWindow(const std::string& name) {
    EXPECT_EQ(FileOpen(file, name), ErrorNumber::kNone) << name;
  }
  ~OtherWindow() {
    // End may have closed the file already, and its fd is then negative, so it is not closed
    // twice.
    if (file.fd >= 0) {
      EXPECT_EQ(FileClose(file), ErrorNumber::kNone);
    }
  }

  // Tries once and does not wait: the test plays both windows itself, so nothing would release a
  // lock while this call waited. `taken` starts false and must come back true, as a call without
  // an error does not alone prove that the lock was got.
  void Lock(ByteRange range, LockKind kind) {
    bool taken = false;
    EXPECT_EQ(FileTryLock(file, range, kind, taken), ErrorNumber::kNone);
    EXPECT_TRUE(taken);
  }
  void Write(int64_t at, const std::string& bytes) {
    EXPECT_EQ(FileSeek(file, at), ErrorNumber::kNone);
    EXPECT_EQ(FileWrite(file, bytes.data(), bytes.size()), ErrorNumber::kNone);
  }
  // Ends the window, and with it every lock it holds.
  void End() { EXPECT_EQ(FileClose(file), ErrorNumber::kNone); }

  // Its fd is negative after End. An on_pause callback can run again in a later pause, and tests
  // this to act just once.
  FileHandle file;
};

class SeveralWindowsTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // Three records of 35 bytes: train 7 is record 0 at byte 0, train 101 record 1 at byte 35,
    // train 55 record 2 at byte 70, and the end is 105. Locks and writes below use these places.
    // Each train starts with 45 seats.
    base = Records({MakeTrain(7, "Tver", 167), MakeTrain(101, "Moscow"), MakeTrain(55, "Kazan")});
    WriteFile("kovra.dat", base);
  }

  // The base with the seat count of record `index` set to `seat`.
  std::string BaseWithSeat(size_t index, uint16_t seat) const {
    return WithSeat(base, index, seat);
  }

  // The count as the file keeps it, low byte first: 44 becomes 2C 00, and 300 would become 2C 01.
  static std::string SeatBytes(uint16_t seat) {
    return {static_cast<char>(seat & 0xFF), static_cast<char>(seat >> 8)};
  }

  std::string base;
};

TEST_F(SeveralWindowsTest, EveryScreenWorksWhileAnotherWindowBooksAndReads) {
  OtherWindow other("kovra.dat");
  // Record 1 is train 101. The hold keeps others from booking it but not from reading it: its
  // details must come up without a pause.
  other.Lock(HoldRange(1), LockKind::kExclusive);     // at its "Personal data" screen
  other.Lock(RecordsRange(1, 2), LockKind::kShared);  // reading, as its list does
  struct {
    const char* screen;
    void (*run)();
    const char* keys;
  } screens[] = {
      {"the list", ViewBase, ""},
      {"details of the held train", ShowDetails, "101\r"},
      {"booking another train", BookTicket, "7\rN\rP\rS\r"},
      {"entry", AddRecords, "9\rOmsk\r2700\r2:30\r23:45\r60\r5\rn"},
  };
  for (const auto& s : screens) {
    Restart();
    device.Type(s.keys);
    EXPECT_EQ(Run(s.run), kReturned) << s.screen;
    EXPECT_EQ(device.pauses, 0) << s.screen << " waited";
  }
  // The screens share one base in turn: the booking takes a seat of train 7, 45 to 44, and the
  // entry adds 35 bytes at the end. The first part is compared by itself, as the new record
  // follows it.
  EXPECT_EQ(ReadFile("kovra.dat").substr(0, base.size()), BaseWithSeat(0, 44));
  EXPECT_EQ(ReadFile("kovra.dat").size(), base.size() + 35);
}

TEST_F(SeveralWindowsTest, ANewRunHoldsNothingOfARunThatStoppedWhileReading) {
  // The list stops at its first page's pause, its drawing failed, with a
  // read lock on the records it read.
  std::string long_base;
  // Twenty trains take more than one page, so the list has a pause in the middle at which it can
  // stop.
  for (uint16_t number = 1; number <= 20; ++number) long_base += Records({MakeTrain(number)});
  WriteFile("kovra.dat", long_base);
  device.fail_writes_with = ErrorNumber::kWriteFault;
  EXPECT_EQ(Run(ViewBase), 160);
  device.fail_writes_with = ErrorNumber::kNone;
  Restart();
  // The next run reads under a lock of its own: a write in progress keeps
  // it waiting, where a lock it thought it still held would not.
  OtherWindow other("kovra.dat");
  other.Lock(RecordsRange(0, 1), LockKind::kExclusive);
  device.on_pause = [&] {
    if (other.file.fd >= 0) other.End();
  };
  device.Type(" ");
  EXPECT_EQ(Run(ViewBase), kReturned);
  EXPECT_GT(device.pauses, 0);
}

TEST_F(SeveralWindowsTest, BookingWaitsForTheHoldThenReadsTheCountAsLeft) {
  struct {
    const char* what;
    uint16_t left;  // what the other window leaves of the 45 seats
    std::string row1;
    uint16_t after;
  } cases[] = {
      {"a seat left", 44, "Personal data", 43},
      {"the last seat taken", 0, "Sorry, all tickets for the train are booked", 0},
  };
  for (const auto& c : cases) {
    WriteFile("kovra.dat", base);
    std::filesystem::remove("kovra.txt");
    Restart();
    OtherWindow other("kovra.dat");
    other.Lock(HoldRange(1), LockKind::kExclusive);
    std::vector<std::string> seen;
    device.on_pause = [&] {
      if (other.file.fd < 0) return;
      seen = Rows(3);
      // Record 1 starts at byte 35 and its seat count is its last two bytes, at 33 and 34, so the
      // write covers bytes 68 and 69.
      other.Write(35 + 33, SeatBytes(c.left));
      other.End();
    };
    device.Type("101\rN\rP\rS\r");
    EXPECT_EQ(Run(BookTicket), kReturned) << c.what;
    EXPECT_EQ(seen, (std::vector<std::string>{"", "Enter train number: 101", ""})) << c.what;
    EXPECT_EQ(Row(1), c.row1) << c.what;
    // 44 left must become 43. A count read before the wait would give 45 - 1 = 44 and lose the
    // other window's sale.
    EXPECT_EQ(ReadFile("kovra.dat"), BaseWithSeat(1, c.after)) << c.what;
    EXPECT_EQ(Exists("kovra.txt"), c.after != 0) << c.what;
  }
}

TEST_F(SeveralWindowsTest, KeysTypedWhileWaitingAreTypeAheadAndBreakEndsTheWaitAtOnce) {
  OtherWindow other("kovra.dat");
  other.Lock(HoldRange(1), LockKind::kExclusive);
  device.on_pause = [&] {
    if (other.file.fd < 0) return;
    // These keys come while the program waits, yet must reach the personal data prompts in order,
    // as the ticket shows.
    device.TypeMeanwhile("Ann\rP\rS\r");
    other.End();
  };
  device.Type("101\r");
  EXPECT_EQ(Run(BookTicket), kReturned);
  EXPECT_EQ(ReadFile("kovra.txt"),
            "Name: Ann\r\nPassport number: P\r\nTrain number: 101\r\nDestination: Moscow\r\n"
            "Departure: 22:30\r\nSeat: S\r\n" +
                std::string(kRule));

  WriteFile("kovra.dat", base);
  Restart();
  OtherWindow holder("kovra.dat");
  holder.Lock(HoldRange(2), LockKind::kExclusive);
  device.on_pause = [&] {
    // The break comes after typed keys that nobody has read, and must still stop the wait without
    // those being used first.
    device.TypeMeanwhile("Ann\r");
    device.PressMeanwhile(kKeyBreak);
  };
  device.Type("55\r");
  // Taken so that exactly one pause is counted: the break ends the booking in the pause where it
  // is pressed.
  int pauses_before = device.pauses;
  EXPECT_EQ(Run(BookTicket), 255);
  EXPECT_EQ(device.pauses, pauses_before + 1);
  EXPECT_EQ(Row(3), "^C");
  EXPECT_EQ(ReadFile("kovra.dat"), base);
}

TEST_F(SeveralWindowsTest, ReadsWaitForAWriteInProgressAndSeeItWhole) {
  OtherWindow other("kovra.dat");
  std::string fresh = Records({MakeTrain(102, "Moscow", 1850, {50, 5}, {30, 22}, {20, 4}, 120, 7)});
  other.Lock(RecordsRange(1, 1), LockKind::kExclusive);
  // Bytes 35 to 51 are new and 52 to 69 still old, the seat count among them: it would read 45,
  // not 7, until the second write.
  other.Write(35, fresh.substr(0, 17));  // half of it, for now
  device.on_pause = [&] {
    if (other.file.fd < 0) return;
    other.Write(35 + 17, fresh.substr(17));
    other.End();
  };
  device.Type("102\r");
  EXPECT_EQ(Run(ShowDetails), kReturned);
  EXPECT_GT(device.pauses, 0);
  EXPECT_EQ(Row(3), "Number:      102");
  EXPECT_EQ(Row(10), "Seat:        7");
}

TEST_F(SeveralWindowsTest, EntriesAddAtTheRealEndEachRecordOnce) {
  // Both windows find no base and make it; the second opens what the first
  // made and adds after the first one's record.
  std::filesystem::remove("kovra.dat");
  FileHandle first;
  ASSERT_EQ(FileCreate(first, "kovra.dat"), ErrorNumber::kNone);
  // Must open the file that `first` has just made, and keep it open over the next runs while
  // `first` goes on writing to it.
  EXPECT_EQ(Run([] { CreateTrainFile(kInTest); }), kReturned);
  std::string theirs = Records({MakeTrain(1)});
  ASSERT_EQ(FileWrite(first, theirs.data(), theirs.size()), ErrorNumber::kNone);
  // Their record came after this window opened the file, so the end is now 35 and no longer 0;
  // writing at the old end would overwrite it.
  EXPECT_EQ(Run([] { WriteTrain(MakeTrain(2), kInTest); }), kReturned);
  // A third record of theirs after the second, while this one stays open.
  ASSERT_EQ(FileSeek(first, 70), ErrorNumber::kNone);
  std::string third = Records({MakeTrain(3)});
  ASSERT_EQ(FileWrite(first, third.data(), third.size()), ErrorNumber::kNone);
  EXPECT_EQ(Run([] {
              // Record 3 fills bytes 70 to 104, past where this window last wrote, so train 4 must
              // go to 105.
              WriteTrain(MakeTrain(4), kInTest);
              CloseTrainFile(kInTest);
            }),
            kReturned);
  EXPECT_EQ(FileClose(first), ErrorNumber::kNone);
  EXPECT_EQ(ReadFile("kovra.dat"),
            Records({MakeTrain(1), MakeTrain(2), MakeTrain(3), MakeTrain(4)}));
}

TEST_F(SeveralWindowsTest, AnEntryWaitsWhileAnotherAddsItsRecord) {
  OtherWindow other("kovra.dat");
  // 105 is the end of the base, where the next record goes. The lock makes the entry wait there.
  other.Lock(AppendRange(105), LockKind::kExclusive);
  std::string theirs = Records({MakeTrain(8)});
  device.on_pause = [&] {
    if (other.file.fd < 0) return;
    other.Write(105, theirs);
    other.End();
  };
  EXPECT_EQ(Run([] {
              OpenTrainFileAtEnd(TrainFile, kInTest);
              WriteTrain(MakeTrain(9), kInTest);
              CloseTrainFile(kInTest);
            }),
            kReturned);
  EXPECT_GT(device.pauses, 0);
  // After the wait the end has moved to 140, and train 9 must follow theirs instead of replacing
  // it.
  EXPECT_EQ(ReadFile("kovra.dat"), base + theirs + Records({MakeTrain(9)}));
}

TEST_F(SeveralWindowsTest, TicketsOfTwoWindowsFollowEachOtherWhole) {
  const std::string earlier = Ticket("E", "7", "Tver");
  WriteFile("kovra.txt", earlier);
  // The other window is logging its ticket as this one opens the log.
  OtherWindow other("kovra.txt");
  other.Lock(kWholeLog, LockKind::kExclusive);
  const std::string theirs = Ticket("Them", "55", "Kazan");
  device.on_pause = [&] {
    if (other.file.fd < 0) return;
    other.Write(static_cast<int64_t>(earlier.size()), theirs);
    other.End();
  };
  device.Type("101\rUs\rP\rS\r");
  EXPECT_EQ(Run(BookTicket), kReturned);
  EXPECT_GT(device.pauses, 0);
  EXPECT_EQ(ReadFile("kovra.txt"), earlier + theirs + Ticket("Us", "101", "Moscow"));
}

TEST_F(SeveralWindowsTest, ATornTicketIsCutOffAndTheNextBeginsOnItsOwnLine) {
  const std::string whole = Ticket("E", "7", "Tver");
  // `log` is what the file holds before a booking and `kept` what must be left of it in front of
  // the new ticket. For example, the six lines of the ticket for Omsk take 93 bytes, so its first
  // 110 end 17 hyphens into the rule: the ticket is not whole and is cut off. Hyphens count as a
  // rule only when they are the whole line, and text that is not a ticket's is kept.
  struct {
    const char* what;
    std::string log;
    std::string kept;
  } cases[] = {
      {"torn after its destination",
       whole + "Name: A\r\nPassport number: B\r\nTrain number: "
               "55\r\nDestination: Omsk",
       whole},
      {"torn in its rule", whole + Ticket("A", "55", "Omsk").substr(0, 110), whole},
      {"torn in its first word", whole + "Nam", whole},
      {"zeros a power cut left", whole + std::string(300, '\0'), whole},
      {"the first ticket torn", "Name: A\r\nPass", ""},
      {"a seat answer of hyphens is no rule",
       "Name: A\r\nPassport number: P\r\nTrain number: 55\r\nDestination: Omsk\r\n"
       "Departure: 22:30\r\nSeat: ------------------------------------\r\n",
       ""},
      {"a whole log", whole + whole, whole + whole},
      {"torn between its rule's CR and LF",
       whole + Ticket("A", "55", "Omsk").substr(0, Ticket("A", "55", "Omsk").size() - 1), whole},
      {"text of another program", "old notes\r\n", "old notes\r\n"},
      {"text of another program that begins as a ticket", "Name: Old\r\nsome text\r\n",
       "Name: Old\r\nsome text\r\n"},
      {"another program's text after a ticket", whole + "old notes", whole + "old notes"},
  };
  for (const auto& c : cases) {
    WriteFile("kovra.txt", c.log);
    // Each case sells a seat, so the base is put back as well as the log.
    WriteFile("kovra.dat", base);
    Restart();
    device.Type("7\rN\rP\rS\r");
    EXPECT_EQ(Run(BookTicket), kReturned) << c.what;
    EXPECT_EQ(ReadFile("kovra.txt"),
              c.kept +
                  "Name: N\r\nPassport number: P\r\nTrain number: 7\r\nDestination: Tver\r\n"
                  "Departure: 22:30\r\nSeat: S\r\n" +
                  kRule)
        << c.what;
  }
}

}  // namespace
