// Menu item 4: a ticket booked on a train with a free seat, logged to
// kovra.txt, and the train's free seats lowered by one.
#ifndef VELMORA_SCREENS_BOOK_TICKET_H_
#define VELMORA_SCREENS_BOOK_TICKET_H_

#include "trains/train_file.h"
#include "trains/train_record.h"

// Asks for a train number under the menu and books a seat on that train.
// Can stop the program.
void BookTicket();

// The "Personal data" screen for the held train, read as `train`: asks for
// the passenger and, once all three answers are in, commits the whole
// ticket to the log with the seat taken off the count. Can stop the
// program.
void WriteTicket(const TrainHold& hold, TrainRecord train);

#endif  // VELMORA_SCREENS_BOOK_TICKET_H_
