// kovra.txt, the ticket log: 7 lines of code page 866 text per booking, each
// ended by CR LF, added at the end in booking order.
#ifndef VELMORA_SCREENS_TICKET_LOG_H_
#define VELMORA_SCREENS_TICKET_LOG_H_

#include <string_view>

#include "console/io_check.h"
#include "console/platform/file_services.h"

extern NamedFile TicketLog;

// Binds TicketLog, closed, to kovra.txt in the current folder.
void BindTicketLog();

// Opens the existing log for writing at its end. An end-of-file mark
// (Ctrl-Z) among its last 128 bytes is cut off first, from the first one on,
// so the new ticket follows the text. Can stop the program.
void AppendTicketLog(CheckPlace where = Here());

// Creates the log, empty; an existing file is never cut. Can stop the
// program.
void CreateTicketLog(CheckPlace where = Here());

// Adds one whole ticket in a single write that is on the disk when it
// returns. A write that fails is taken back (FileWrite), so the log never
// holds a torn ticket. Can stop the program.
void WriteTicketText(std::string_view text, CheckPlace where = Here());

// Can stop the program.
void CloseTicketLog(CheckPlace where = Here());

#endif  // VELMORA_SCREENS_TICKET_LOG_H_
