// The ticket log after a run: what it held before, cut at an end-of-file
// mark wherever a booking opened it, followed by whole tickets only, each
// for the first train of the base that carries its number. A destination
// from a damaged or foreign base may itself hold the mark; the next booking
// then cuts that ticket there, as it would any text before the mark.
#ifndef VELMORA_FUZZ_TICKET_LOG_CHECK_H_
#define VELMORA_FUZZ_TICKET_LOG_CHECK_H_

#include <cstdint>
#include <map>
#include <string_view>

// The first 35-byte record of the base for each train number.
using FirstTrains = std::map<uint16_t, std::string_view>;

// Checks `after` against `before` (empty for no log) and gives how many
// tickets were added for each train number.
std::map<uint16_t, int> CheckTicketLog(std::string_view before, std::string_view after,
                                       const FirstTrains& trains);

#endif  // VELMORA_FUZZ_TICKET_LOG_CHECK_H_
