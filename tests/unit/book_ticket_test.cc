/*
 * Runs the booking screen on a scripted console against a base of three records, then compares the
 * screen, the exit code and the exact bytes of kovra.dat and kovra.txt. The keys answer, in order,
 * the train number, name, passport and seat. A finished booking adds one ticket to the log and
 * takes one from a seat count, while a refusal or a stop must leave both files as they were. A
 * stopped run leaves its files open in globals, which Restart closes.
 */
#include "screens/book_ticket.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include "console/terminal/console.h"
#include "console/terminal/key_decoder.h"
#include "tests/unit/console_fixture.h"
#include "tests/unit/train_bytes.h"
#include "trains/ticket_log.h"
#include "trains/train_file.h"

namespace {

constexpr char kRule[] = "------------------------------------\r\n";

// The log's text for one ticket, each line ended by CR LF and the rule last. The arguments go in
// as they stand, so `dest` must already be in the log's cp866 bytes and `depart` padded, as in
// 09:05.
std::string Ticket(const std::string& name, const std::string& passport, const std::string& number,
                   const std::string& dest, const std::string& depart, const std::string& seat) {
  return "Name: " + name + "\r\nPassport number: " + passport + "\r\nTrain number: " + number +
         "\r\nDestination: " + dest + "\r\nDeparture: " + depart + "\r\nSeat: " + seat + "\r\n" +
         kRule;
}

// The base holds a train without free seats, then two records with the number 40000. A booking of
// 40000 must take its seat from the first of them, record 1.
class BookTicketTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // Times are given minute first, so {5, 9} departs at 09:05. The number is above 32767: read as
    // a signed 16-bit value, it would come out as -25536 in the ticket.
    TrainRecordBytes odd = EncodeTrain(MakeTrain(40000, DecodeText("Омск"), 1, {0, 0}, {5, 9}));
    odd[10] = 0x5A;  // a byte behind the destination, kept as it stands
    base = Records({MakeTrain(7, "A", 1, {0, 0}, {0, 0}, {0, 0}, 0, 0)}) +
           std::string(odd.begin(), odd.end()) + Records({MakeTrain(40000, "Later")});
    WriteFile("kovra.dat", base);
  }

  // The base with the seat count of record `index` set to `seat`.
  std::string BaseWithSeat(size_t index, uint16_t seat) const {
    return WithSeat(base, index, seat);
  }

  std::string base;
};

TEST_F(BookTicketTest, BookingLogsTheTicketAndTakesOneSeat) {
  device.Type(DecodeText("40000\rИван Петров\rAB 123\r12A\r"));
  EXPECT_EQ(Run(BookTicket), kReturned);
  EXPECT_EQ(Rows(8),
            (std::vector<std::string>{"Personal data", "", "Name: Иван Петров",
                                      "Passport number: AB 123", "Seat: 12A", "", "", ""}));
  EXPECT_EQ(device.shown.row, 7);
  EXPECT_EQ(ReadFile("kovra.txt"),
            Ticket("\x88\xa2\xa0\xad \x8f\xa5\xe2\xe0\xae\xa2", "AB 123", "40000",
                   "\x8e\xac\xe1\xaa", "09:05", "12A"));  // cp866 bytes, spelled out
  // The count of record 1 falls from 45 to 44; the later record of the same number keeps its own.
  EXPECT_EQ(ReadFile("kovra.dat"), BaseWithSeat(1, 44));
  EXPECT_LT(TrainFile.file.fd, 0);
  EXPECT_LT(TicketLog.file.fd, 0);
}

TEST_F(BookTicketTest, EmptyAnswersAreAskedAgainInPlaceBlanksAreKept) {
  // After the number come two empty names, a name of two blanks, an empty passport, "x", an empty
  // seat and a seat of one blank. Only the empty lines are asked again, and the passport prompt
  // still stands on row 4, so they moved nothing down.
  device.Type("40000\r\r\r  \r\rx\r\r \r");
  EXPECT_EQ(Run(BookTicket), kReturned);
  EXPECT_EQ(Row(3), "Name:");
  EXPECT_EQ(Row(4), "Passport number: x");
  EXPECT_EQ(ReadFile("kovra.txt"), Ticket("  ", "x", "40000", "\x8e\xac\xe1\xaa", "09:05", " "));
}

TEST_F(BookTicketTest, LastSeatThenRefused) {
  WriteFile("kovra.dat", BaseWithSeat(1, 1));
  device.Type("40000\rA\rB\rC\r");
  EXPECT_EQ(Run(BookTicket), kReturned);
  EXPECT_EQ(ReadFile("kovra.dat"), BaseWithSeat(1, 0));
  std::string log = ReadFile("kovra.txt");
  // The log is read before the second run, so that the comparison at the end shows the refusal
  // added nothing to it.
  Restart();
  device.Type("40000\r");
  EXPECT_EQ(Run(BookTicket), kReturned);
  EXPECT_EQ(Rows(3),
            (std::vector<std::string>{"Sorry, all tickets for the train are booked", "", ""}));
  EXPECT_EQ(device.shown.row, 3);
  EXPECT_EQ(ReadFile("kovra.dat"), BaseWithSeat(1, 0));
  EXPECT_EQ(ReadFile("kovra.txt"), log);
}

// Train 7 has a seat count of 0 from the start. The refusal must come before the log is created,
// so no empty kovra.txt may appear.
TEST_F(BookTicketTest, NoFreeSeatTouchesNeitherFile) {
  device.Type("7\r");
  EXPECT_EQ(Run(BookTicket), kReturned);
  EXPECT_EQ(Row(1), "Sorry, all tickets for the train are booked");
  EXPECT_FALSE(Exists("kovra.txt"));
  EXPECT_EQ(ReadFile("kovra.dat"), base);
}

TEST_F(BookTicketTest, UnknownTrainIsSaidUnderThePrompt) {
  device.Type("8\r");
  EXPECT_EQ(Run(BookTicket), kReturned);
  // The prompt stays on row 2 with the answer in it, unlike the refusal for a full train, which
  // stands on row 1.
  EXPECT_EQ(Rows(3),
            (std::vector<std::string>{"", "Enter train number: 8", "Sorry, no such train"}));
  EXPECT_FALSE(Exists("kovra.txt"));
}

// The log is cut at the first end mark among its last 128 bytes. In the third case 202 bytes
// follow the mark, so it is out of reach and stays. In the fourth only 100 follow, so the mark and
// all behind it go.
TEST_F(BookTicketTest, LaterTicketsFollowAndAnEndMarkIsCut) {
  struct {
    std::string log;
    std::string kept;
  } cases[] = {
      {"old\r\n", "old\r\n"},
      {"old\r\n\x1a\x1a junk", "old\r\n"},
      {"\x1a" + std::string(200, 'x') + "\r\n", "\x1a" + std::string(200, 'x') + "\r\n"},
      {std::string(100, 'y') + "\x1a" + std::string(100, 'z'), std::string(100, 'y')},
      // Cut once: a mark that the cut brings among the last 128 bytes stays.
      {"\x1a" + std::string(100, 'y') + "\x1a" + std::string(100, 'z'),
       "\x1a" + std::string(100, 'y')},
  };
  for (const auto& c : cases) {
    WriteFile("kovra.txt", c.log);
    WriteFile("kovra.dat", base);
    Restart();
    device.Type("40000\rN\rP\rS\r");
    EXPECT_EQ(Run(BookTicket), kReturned);
    EXPECT_EQ(ReadFile("kovra.txt"),
              c.kept + Ticket("N", "P", "40000", "\x8e\xac\xe1\xaa", "09:05", "S"));
  }
}

TEST_F(BookTicketTest, ALogThatTheLookForItMissedIsTidiedAsAnAppendTidiesIt) {
  // The look fails (an I/O error, say), the create finds the name taken
  // and opens the log: its end mark and a torn ticket go all the same.
  WriteFile("kovra.txt", "old\r\n\x1a junk");
  EXPECT_EQ(Run([] {
              CreateTicketLog(kInTest);
              CloseTicketLog(kInTest);
            }),
            kReturned);
  EXPECT_EQ(ReadFile("kovra.txt"), "old\r\n");
  // The 13 bytes behind the last rule are a ticket that was never finished; they go, and the whole
  // ticket before them stays.
  const std::string whole = Ticket("N", "P", "7", "A", "00:00", "S");
  WriteFile("kovra.txt", whole + "Name: A\r\nPass");
  EXPECT_EQ(Run([] {
              CreateTicketLog(kInTest);
              CloseTicketLog(kInTest);
            }),
            kReturned);
  EXPECT_EQ(ReadFile("kovra.txt"), whole);
}

// Stops the screen at five points, from the empty name field to a half-typed seat, each once by
// the break key and once by the keys running out. Both ways end with 255. The files are written
// afresh each time, so that no round hides what another left.
TEST_F(BookTicketTest, StopOnThePersonalDataScreenLeavesNoPartOfTheTicket) {
  const std::string earlier = Ticket("E", "E", "7", "A", "00:00", "E");
  const char* typed[] = {"40000\r", "40000\rName", "40000\rName\r", "40000\rName\rPass\r",
                         "40000\rName\rPass\rSe"};
  for (const char* keys : typed) {
    for (bool by_break : {true, false}) {
      WriteFile("kovra.txt", earlier);
      WriteFile("kovra.dat", base);
      Restart();
      device.Type(keys);
      if (by_break) device.Press(kKeyBreak);
      EXPECT_EQ(Run(BookTicket), 255) << keys;
      EXPECT_EQ(ReadFile("kovra.txt"), earlier) << keys;
      EXPECT_EQ(ReadFile("kovra.dat"), base) << keys;
    }
  }
}

TEST_F(BookTicketTest, ANewRunClosesWhatAStopLeftOpen) {
  device.Type("40000\rName\r");
  device.Press(kKeyBreak);
  EXPECT_EQ(Run(BookTicket), 255);
  // Both files must really be open here, or the checks after Restart would prove nothing.
  ASSERT_GE(TrainFile.file.fd, 0);  // the base and the log, as the stop left them
  ASSERT_GE(TicketLog.file.fd, 0);
  Restart();
  EXPECT_LT(TrainFile.file.fd, 0);
  EXPECT_LT(TicketLog.file.fd, 0);
  EXPECT_EQ(TrainFile.name, "kovra.dat");
  device.Type("40000\rN\rP\rS\r");
  EXPECT_EQ(Run(BookTicket), kReturned);  // neither file is held any more
  EXPECT_EQ(ReadFile("kovra.dat"), BaseWithSeat(1, 44));
}

// A file size limit stands in for the full disk. It leaves 30 bytes behind the earlier ticket,
// while the new one needs 134, so the ticket cannot be written whole and any part of it must be
// gone afterwards.
TEST_F(BookTicketTest, FullDiskAtTheTicketStopsWith101AndKeepsTheSeat) {
  const std::string earlier = Ticket("E", "E", "7", "A", "00:00", "E");
  WriteFile("kovra.txt", earlier);
  device.Type("40000\rN\rP\rS\r");
  struct rlimit old_limit;
  getrlimit(RLIMIT_FSIZE, &old_limit);
  struct rlimit limit = old_limit;
  limit.rlim_cur = earlier.size() + 30;
  // Without this, a write past the limit would raise SIGXFSZ and end the test program instead of
  // failing with an error.
  std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &limit);
  int stop = Run(BookTicket);
  // Put back before anything else is written, as the limit holds for the whole process. Only the
  // soft limit was lowered, so raising it again needs no privilege.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  EXPECT_EQ(stop, 101);
  EXPECT_EQ(ReadFile("kovra.txt"), earlier);
  EXPECT_EQ(ReadFile("kovra.dat"), base);
}

TEST_F(BookTicketTest, ControlBytesOfAForeignDestinationAreLoggedAsBlanks) {
  // The literal is split because \x1a would otherwise take the "c" as a further hex digit. The
  // length of 6 counts a, CR, LF, b, the end mark and c.
  TrainRecordBytes odd = EncodeTrain(MakeTrain(9, std::string("a\r\nb\x1a"
                                                              "c",
                                                              6)));
  WriteFile("kovra.dat", std::string(odd.begin(), odd.end()));
  WriteFile("kovra.txt", "old\r\n");
  device.Type("9\rN\rP\rS\r9\rM\rQ\rT\r");
  // The second booking opens the log that the first one wrote. An end mark logged as it is would
  // stand 68 bytes before the end, within the last 128, and the first ticket would be cut there.
  EXPECT_EQ(Run([] {
              BookTicket();
              BookTicket();
            }),
            kReturned);
  EXPECT_EQ(ReadFile("kovra.txt"), "old\r\n" + Ticket("N", "P", "9", "a  b c", "22:30", "S") +
                                       Ticket("M", "Q", "9", "a  b c", "22:30", "T"));
}

// All the answers are queued, yet the run must stop with 5 while opening the log, so that nobody
// fills in a ticket that cannot be kept.
TEST_F(BookTicketTest, ReadOnlyLogStopsWith5BeforeAnyField) {
  WriteFile("kovra.txt", "old\r\n");
  chmod("kovra.txt", 0444);
  device.Type("40000\rN\rP\rS\r");
  EXPECT_EQ(Run(BookTicket), 5);
  EXPECT_TRUE(Row(1).starts_with("Runtime error 005 at ")) << Row(1);
  EXPECT_EQ(ReadFile("kovra.txt"), "old\r\n");
  EXPECT_EQ(ReadFile("kovra.dat"), base);
}

}  // namespace
