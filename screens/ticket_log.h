// kovra.txt, the ticket log: 7 lines of code page 866 text per booking, each
// ended by CR LF, the last a rule of 36 hyphens, added at the end in booking
// order. Windows of an office add their tickets to one log: each ticket in
// one write at the real end, under the log's own lock.
//
// The log's end is tidied under that lock: at the open an end-of-file mark
// (Ctrl-Z) among the last 128 bytes is cut off, from the first one on; at
// the open and before each ticket, a torn ticket is cut off: the part of a ticket that a power cut
// (or a write that failed and could not be taken back) left behind the last whole one, the
// beginning of a ticket's lines in their order, with the zeros a power cut may leave after it. Its
// seat was never taken, so it is no ticket, and the next one begins on a line of its own. Text of
// another kind stays as it is.
#ifndef VELMORA_SCREENS_TICKET_LOG_H_
#define VELMORA_SCREENS_TICKET_LOG_H_

#include <array>
#include <string_view>

#include "console/io_check.h"
#include "console/platform/file_services.h"

// What each of a ticket's first six lines begins with, in order; the
// seventh is the rule.
inline constexpr std::string_view kNameLabel = "Name: ";
inline constexpr std::string_view kPassportLabel = "Passport number: ";
inline constexpr std::string_view kTrainNumberLabel = "Train number: ";
inline constexpr std::string_view kDestinationLabel = "Destination: ";
inline constexpr std::string_view kDepartureLabel = "Departure: ";
inline constexpr std::string_view kSeatLabel = "Seat: ";
inline constexpr std::array<std::string_view, 6> kTicketLabels = {
    kNameLabel, kPassportLabel, kTrainNumberLabel, kDestinationLabel, kDepartureLabel, kSeatLabel};
inline constexpr std::string_view kTicketRule = "------------------------------------";

extern NamedFile TicketLog;

// Binds TicketLog, closed, to kovra.txt in the current folder.
void BindTicketLog();

// Opens the existing log for writing at its end, the end tidied. Can stop
// the program.
void AppendTicketLog(CheckPlace where);

// Creates the log, empty; an existing file is never cut. Can stop the
// program.
void CreateTicketLog(CheckPlace where);

// Adds one whole ticket at the log's tidied end in a single write that is on
// the disk when it returns, the name of a log that held nothing yet too. A
// write that fails is taken back (FileWrite), so the log never holds part
// of it. Can stop the program.
void WriteTicketText(std::string_view text, CheckPlace where);

// Can stop the program.
void CloseTicketLog(CheckPlace where);

#endif  // VELMORA_SCREENS_TICKET_LOG_H_
