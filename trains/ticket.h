// One ticket of the log kovra.txt: 7 lines of code page 866 text, each ended
// by CR LF, in this order: the passenger's name, passport number, the
// train's number, destination and departure, the seat, and a rule of 36
// hyphens. The lines are built here and read back here, from one list of
// labels.
#ifndef VELMORA_TRAINS_TICKET_H_
#define VELMORA_TRAINS_TICKET_H_

#include <array>
#include <string>
#include <string_view>

#include "trains/train_record.h"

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

// The ticket's text for `train`: `name`, `passport` and `seat` are whole
// lines as the passenger's fields gave them, label and answer, without
// their line end.
std::string TicketText(std::string_view name, std::string_view passport, const TrainRecord& train,
                       std::string_view seat);

// Whether `text` is one whole ticket of `train`, and nothing more: its seven
// lines in order, the train's three as TicketText writes them.
bool IsTicketOf(std::string_view text, const TrainRecord& train);

// Whether `rest`, which holds no whole ticket's rule line, is the beginning
// of a ticket: its lines begin with the labels in order, the last one
// perhaps cut anywhere, and zeros may follow, as a power cut leaves them.
bool IsTornTicket(std::string_view rest);

// Where the last rule line of `text` ends, or npos when it has none.
size_t AfterLastRule(std::string_view text);

#endif  // VELMORA_TRAINS_TICKET_H_
