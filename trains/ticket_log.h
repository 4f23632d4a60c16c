// kovra.txt, the ticket log: one ticket of 7 lines per booking (ticket.h),
// added at the end in booking order. Windows of an office add their tickets
// to one log, each in one write at the real end, under the log's own lock
// (office_files.h), as a booking commits (booking.h).
//
// The log's end is tidied under that lock: at every open, an end-of-file
// mark (Ctrl-Z) among the last 128 bytes is cut off, from the first one on;
// at the open and before each ticket, a torn ticket is cut off: the part of
// a ticket that a power cut left behind the last whole one, the beginning of
// a ticket's lines in their order, with the zeros a power cut may leave
// after it. Its seat was never taken, so it is no ticket, and the next one
// begins on a line of its own. Text of another kind stays as it is.
#ifndef VELMORA_TRAINS_TICKET_LOG_H_
#define VELMORA_TRAINS_TICKET_LOG_H_

#include <cstdint>

#include "console/files/file_services.h"
#include "console/io_check.h"

extern NamedFile TicketLog;

// Binds TicketLog, closed, to kovra.txt in the current folder.
void BindTicketLog();

// Opens the existing log for writing at its end, the end tidied. Can stop
// the program.
void AppendTicketLog(CheckPlace where);

// Creates the log, empty. An existing file is never cut: one that another
// window made a moment ago, or that the look for it missed, is opened and
// tidied as AppendTicketLog does. Can stop the program.
void CreateTicketLog(CheckPlace where);

// Can stop the program.
void CloseTicketLog(CheckPlace where);

// With the log's lock held: cuts a torn ticket off the end of `log`, and
// with `cut_end_mark` first an end-of-file mark among its last 128 bytes,
// and has the cut on the disk: a side file that names the end as the next
// ticket's place must never meet the cut-off bytes behind that ticket after
// a power cut (invariant 5). Gives where the log ends then. Can stop the
// program.
int64_t TidyLogEnd(FileHandle& log, bool cut_end_mark, CheckPlace where);

#endif  // VELMORA_TRAINS_TICKET_LOG_H_
