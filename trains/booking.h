// A booking takes its seat and logs its ticket as one change across the two
// files: after a kill or a power cut at any moment, once a window has opened
// the base again, every train's seats taken equal its whole tickets in the
// log, and no seat is taken twice. As SQLite commits across several files,
// the change is first written whole to a side file, kovra.dat-journal
// (side_file.h), and then made; whoever finds a side file that is not
// cleared finishes the change or throws it away.
//
// THE COMMIT, with the train held (HoldTrain) and then the commit byte
// (office_files.h), in this order:
//   1. a side file that an earlier commit left is finished (below);
//   2. the log is locked and its end tidied: the ticket's place;
//   3. the record is locked and read back: it must still be the one held;
//   4. the side file is written, whole, and synced: it names the ticket,
//      its place, and the record's index, old and new bytes;
//   5. the ticket is written at its place in the log and synced, and the
//      log let go of;
//   6. the record with its count lowered by one is written and synced;
//   7. the side file is cleared: its mark is written over with zeros.
// The side file stays in place for the next booking, which writes over it:
// only the first booking in a folder makes it. A failure at any step stops
// the program with the side file as it stands; the next window finishes.
//
// FINISHING, at every open of the base and after a hold is taken, holding
// the commit byte; an open that finds another window committing leaves the
// side file to that window's commit, which finishes it first, unless it
// names the train the opening window holds. A side file that is
//   - cleared, or something other than a regular file, is none;
//   - torn is thrown away: nothing of the booking it began reached the log;
//   - whole, and a booking could have written it (invariant 7), is finished:
//     its ticket whole and last in the log means the booking went through,
//     and the count is lowered where the record still holds the old count or
//     a mix of the old and new bytes; a ticket that is not whole is cut off
//     where its bytes and zeros are all that follows its place, and the count
//     is left as it was. Then it is cleared;
//   - whole but asking for anything else, or regular but out of this
//     window's reach (it cannot be read, or not be written to clear it), is
//     never gone past: the failure stop 5 comes before anything of the base
//     is read or written, as SQLite refuses a hot journal it cannot roll
//     back.
//
// INVARIANTS, kept by the commit and the finishing, checked by the tests:
//   1. A side file naming a booking is whole and on the disk before the
//      first byte of its ticket reaches the log.
//   2. A seat count is lowered only once its ticket is whole and on the disk
//      in the log.
//   3. One commit or finishing goes on at a time in the office: whoever
//      holds the commit byte owns the side file.
//   4. A side file is cleared only once what it names is on the disk: the
//      count synced, or the torn ticket's cut synced.
//   5. While a side file is whole, nothing follows its ticket's place in the
//      log but the ticket, a torn part of it, or nothing.
//   6. Finishing writes nothing the second time: a count only where the
//      record holds the old count or a mix, a cut only of the ticket's own
//      bytes and zeros.
//   7. A side file changes nothing but one seat count, lowered by one, of
//      the train at its index, and only with that train's ticket whole and
//      last in the log; so a side file that a colleague made up can do no
//      more than a booking of theirs would.
//   8. Once finished, every train's seats taken equal its whole tickets.
//
// A folder that takes no new name (no write permission there, no room), or
// a name held by something else (a link, a FIFO, a folder), has its bookings
// committed without a side file, in the same order: a kill between the
// ticket and the count then leaves the ticket without its seat taken.
#ifndef VELMORA_TRAINS_BOOKING_H_
#define VELMORA_TRAINS_BOOKING_H_

#include <string_view>

#include "console/files/file_services.h"
#include "console/io_check.h"
#include "trains/train_file.h"
#include "trains/train_record.h"

// Commits the booking of the held train, whose record the window read as
// `train` (its count not 0), with `ticket`: the ticket added to the open
// TicketLog and the count in TrainFile lowered by one, as one change. Stops
// with 100 and writes nothing when the record is no longer the one read
// (something other than a window of the office changed the base). A failure
// of the ticket is reported at `ticket_where`, one of the side file or the
// count at `count_where`. Can stop the program.
void CommitBooking(const TrainHold& hold, const TrainRecord& train, std::string_view ticket,
                   CheckPlace ticket_where, CheckPlace count_where);

// Finishes or throws away what a side file of the open `base` tells of, left
// by a window that ended during its commit or by a power cut; a base without
// a whole record has none to finish. `held` is the train this window holds,
// or kNoTrain: while another window commits, only a side file that names
// that train is waited for, and any other is left to the window that
// commits, whose commit finishes it first. The position stays where it was.
// Can stop the program.
void FinishBooking(NamedFile& base, TrainIndex held, CheckPlace where);

#endif  // VELMORA_TRAINS_BOOKING_H_
