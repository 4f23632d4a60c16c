// Menu item 4: a ticket booked on a train with a free seat, logged to
// kovra.txt, and the train's free seats lowered by one.
#ifndef VELMORA_SCREENS_BOOK_TICKET_H_
#define VELMORA_SCREENS_BOOK_TICKET_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "trains/train_record.h"

void BookTicket();

// The "Personal data" screen: asks for the passenger and adds the ticket to
// the log, whole, once all three answers are in.
void WriteTicket(TrainRecord train);

// A labelled field at `column`, `row`, asked again in place until the answer
// is not empty. Gives the label and the answer, at most 255 characters.
std::string PromptAt(uint8_t column, uint8_t row, std::string_view label);

#endif  // VELMORA_SCREENS_BOOK_TICKET_H_
