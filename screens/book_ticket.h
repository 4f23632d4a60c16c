// Menu item 4: a ticket booked on a train with a free seat, logged to
// kovra.txt, and the train's free seats lowered by one.
#ifndef VELMORA_SCREENS_BOOK_TICKET_H_
#define VELMORA_SCREENS_BOOK_TICKET_H_

#include "trains/train_record.h"

// Asks for a train number under the menu and books a seat on that train.
// Can stop the program.
void BookTicket();

// The "Personal data" screen: asks for the passenger and adds the ticket to
// the log, whole, once all three answers are in. Can stop the program.
void WriteTicket(TrainRecord train);

#endif  // VELMORA_SCREENS_BOOK_TICKET_H_
