// kovra.txt, the ticket log: 7 lines of code page 866 text per booking, each
// ended by CR LF, the last a rule of 36 hyphens, added at the end in booking
// order. Windows of an office add their tickets to one log: each ticket in
// one write at the real end, under the log's own lock.
//
// The log's end is tidied before each ticket, under that lock: an end-of-file
// mark (Ctrl-Z) among the last 128 bytes is cut off, from the first one on,
// and so is a torn ticket, the part of a ticket that a power cut left behind
// its last whole one: its seat was never taken, so it is no ticket, and the
// next one begins on a line of its own.
#ifndef VELMORA_SCREENS_TICKET_LOG_H_
#define VELMORA_SCREENS_TICKET_LOG_H_

#include <string_view>

#include "console/io_check.h"
#include "console/platform/file_services.h"

extern NamedFile TicketLog;

// Binds TicketLog, closed, to kovra.txt in the current folder.
void BindTicketLog();

// Opens the existing log for writing at its end, the end tidied. Can stop
// the program.
void AppendTicketLog(CheckPlace where = Here());

// Creates the log, empty; an existing file is never cut. Can stop the
// program.
void CreateTicketLog(CheckPlace where = Here());

// Adds one whole ticket at the log's tidied end in a single write that is on
// the disk when it returns. A write that fails is taken back (FileWrite), so
// the log never holds part of it. Can stop the program.
void WriteTicketText(std::string_view text, CheckPlace where = Here());

// Can stop the program.
void CloseTicketLog(CheckPlace where = Here());

#endif  // VELMORA_SCREENS_TICKET_LOG_H_
