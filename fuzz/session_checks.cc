/*
 * Judges a finished program run by its exit code, last screen and files, stating each rule through
 * Require. CheckExit ties the code to what the screen shows and to the files given at the start.
 * CheckFiles first has CheckTicketLog count the new tickets for each train number, then hands the
 * counts to CheckBase, which compares the base before and after, record by record. Records are
 * views into the caller's strings, which must outlive them.
 */
#include "fuzz/session_checks.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "fuzz/reference_time.h"
#include "fuzz/scripted_console.h"
#include "fuzz/ticket_log_check.h"
#include "trains/ticket_log.h"
#include "trains/train_file.h"

namespace {

constexpr size_t kRecordSize = 35;
constexpr size_t kSeatAt = 33;

uint8_t Byte(std::string_view record, size_t at) { return static_cast<uint8_t>(record[at]); }

// Low byte first: bytes 0x2C 0x01 give 0x012C, which is 300.
uint16_t Word(std::string_view record, size_t at) {
  return static_cast<uint16_t>(Byte(record, at) | Byte(record, at + 1) << 8);
}

std::string_view Record(std::string_view base, size_t index) {
  return base.substr(index * kRecordSize, kRecordSize);
}

bool IsErrorNumber(int code) {
  return code == 2 || code == 4 || code == 5 || code == 100 || code == 101 || code == 106 ||
         (code >= 150 && code <= 162);
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// The place of a failed check and the full stop: "XXXX:XXXX.", X a hex digit.
bool StartsWithLocation(std::string_view text) {
  constexpr std::string_view kPattern = "HHHH:HHHH.";
  if (text.size() < kPattern.size()) return false;
  for (size_t i = 0; i < kPattern.size(); ++i) {
    if (kPattern[i] == 'H' ? !IsHex(text[i]) : text[i] != kPattern[i]) return false;
  }
  return true;
}

// "Runtime error NNN at XXXX:XXXX." somewhere on the screen.
bool ShowsFailureReport(const ScreenModel& screen, int code) {
  char head[32];
  std::snprintf(head, sizeof head, "Runtime error %03d at ", code);
  std::string_view head_text(head);
  std::string cells = ScreenCells(screen);
  // The same words may stand elsewhere on the screen, so a match without a location after it only
  // moves the search on by one character.
  for (size_t at = cells.find(head_text); at != std::string::npos;
       at = cells.find(head_text, at + 1)) {
    if (StartsWithLocation(std::string_view(cells).substr(at + head_text.size()))) return true;
  }
  return false;
}

FirstTrains FirstTrainsOf(std::string_view base) {
  FirstTrains trains;
  for (size_t i = 0; i < base.size() / kRecordSize; ++i) {
    // emplace keeps an entry that is already there, so of several records with one number the
    // first in the base stays.
    trains.emplace(Word(Record(base, i), 0), Record(base, i));
  }
  return trains;
}

// A record added by the train entry screen: a destination of at most 20
// characters and the arrival worked out from travel time and departure.
void CheckEnteredRecord(std::string_view record) {
  Require(Byte(record, 2) <= 20, "an entered train has a destination over 20");
  // Bytes 25 and 26 hold the travel time, 27 and 28 the departure, minutes first. Each sum is cut
  // to one byte before the wrap: 200 + 100 gives 44.
  TimeOfDay sum{static_cast<uint8_t>(Byte(record, 25) + Byte(record, 27)),
                static_cast<uint8_t>(Byte(record, 26) + Byte(record, 28))};
  TimeOfDay arrive = ReferenceWrap(sum);
  Require(Byte(record, 29) == arrive.Minute && Byte(record, 30) == arrive.Hour,
          "an entered train's arrival is not its travel time after its departure");
}

void CheckBase(std::string_view before, std::string_view after,
               const std::map<uint16_t, int>& tickets) {
  // The bytes in whole records: 80 gives 70, with a cut-short tail of 10. From there the base may
  // stay at 80, shrink to 70, or grow to 105, 140 and so on.
  size_t whole = before.size() / kRecordSize * kRecordSize;
  if (after.size() == before.size()) {
    Require(after.substr(whole) == before.substr(whole), "the cut-short record at the end changed");
  } else if (after.size() != whole) {  // not the cut-short record cut back
    Require(after.size() > whole && (after.size() - whole) % kRecordSize == 0,
            "the base changed length other than by whole records after its last whole one");
  }
  FirstTrains first = FirstTrainsOf(after);
  for (size_t i = 0; i < whole / kRecordSize; ++i) {
    std::string_view old_record = Record(before, i);
    std::string_view new_record = Record(after, i);
    Require(old_record.substr(0, kSeatAt) == new_record.substr(0, kSeatAt),
            "a train's record changed in more than its seats");
    uint16_t number = Word(old_record, 0);
    auto booked = tickets.find(number);
    // Tickets count against only the first record with the number, told by its address, as both
    // views lie in `after`; a later duplicate must lose no seats. at() finds the number because
    // this record of `after` was just checked to carry it.
    int taken = first.at(number).data() == new_record.data() && booked != tickets.end()
                    ? booked->second
                    : 0;
    // The words are subtracted as int, so a seat count that rose gives a negative number and
    // fails.
    Require(Word(old_record, kSeatAt) - Word(new_record, kSeatAt) == taken,
            "a train lost another number of seats than it has new tickets");
  }
  for (size_t i = whole / kRecordSize; i < after.size() / kRecordSize; ++i) {
    CheckEnteredRecord(Record(after, i));
  }
}

}  // namespace

void CheckExit(int exit_code, const SessionInput& before, const ScreenModel& screen) {
  Require(screen.column >= 1 && screen.column <= kScreenColumns && screen.row >= 1 &&
              screen.row <= kScreenRows,
          "the cursor is off the screen at the end");
  if (exit_code == 0) {
    Require(ScreenCells(screen) == "Good bye" + std::string(kScreenColumns * kScreenRows - 8, ' '),
            "the program ended without Good bye on a cleared screen");
    // This has to run before the caller's CloseProgramFiles, or it could not tell that the program
    // itself closed the files.
    Require(TrainFile.file.fd < 0 && TicketLog.file.fd < 0, "a file is open after Exit");
    return;
  }
  if (exit_code == 255) {
    Require(ScreenCells(screen).find("^C") != std::string::npos, "a break without ^C");
    return;
  }
  Require(IsErrorNumber(exit_code), "an exit code that is no error number of the program");
  Require(ShowsFailureReport(screen, exit_code), "a failure without its report on the screen");
  // The rules from here on hold one way only: code 2 needs a missing base, but a missing base need
  // not give code 2.
  if (exit_code == 2) Require(!before.dat, "file not found, though kovra.dat was there");
  if (exit_code == 100) {
    Require(before.dat && before.dat->size() % kRecordSize != 0,
            "a disk read error in a base of whole records");
  }
  if (exit_code == 5) {
    Require(before.dat_read_only || before.txt_read_only,
            "access denied to a file that is writable");
  }
}

void CheckFiles(const SessionInput& before, const std::optional<std::string>& dat,
                const std::optional<std::string>& txt) {
  Require(dat || !before.dat, "kovra.dat went away");
  Require(txt || !before.txt, "kovra.txt went away");
  if (before.dat_read_only) Require(dat == before.dat, "a read-only kovra.dat changed");
  if (before.txt_read_only) Require(txt == before.txt, "a read-only kovra.txt changed");
  std::string_view base = dat ? std::string_view(*dat) : std::string_view();
  // Trains are looked up in the base as the run left it, since a train may be added and booked in
  // one run.
  std::map<uint16_t, int> tickets =
      CheckTicketLog(before.txt.value_or(""), txt.value_or(""), FirstTrainsOf(base));
  CheckBase(before.dat.value_or(""), base, tickets);
}
