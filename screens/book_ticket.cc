#include "screens/book_ticket.h"

#include "console/field_input.h"
#include "console/helpers.h"
#include "console/output.h"
#include "console/terminal/console.h"
#include "screens/train_number_prompt.h"
#include "trains/booking.h"
#include "trains/ticket.h"
#include "trains/ticket_log.h"
#include "trains/train_file.h"

void WriteTicket(const TrainHold& hold, TrainRecord train) {
  ClearScreen();
  if (FileExists(TicketLog.name)) {
    AppendTicketLog(kLogAppend);
  } else {
    CreateTicketLog(kLogCreate);
  }
  WriteScreen(std::string("Personal data") + kLineEnd, kPersonalData);
  // The answers are kept until the ticket is complete: a stop on this
  // screen leaves no part of it in the log.
  std::string name = PromptAt(1, 3, kNameLabel);
  std::string passport = PromptAt(1, 4, kPassportLabel);
  std::string seat = PromptAt(1, 5, kSeatLabel);
  CommitBooking(hold, train, TicketText(name, passport, train, seat), kLogWrite, kBookingWrite);
  CloseTicketLog(kLogClose);
}

void BookTicket() {
  TrainIndex index = AskForTrain();
  if (index != kNoTrain) {
    // While another window books this train, this one waits here, with the
    // number typed still in view, and then reads the count as that one left
    // it.
    OpenTrainFile(kFoundOpen);
    TrainHold hold = HoldTrain(index, kBookingHold);
    ClearScreen();
    TrainRecord train;
    SeekTrain(index, kFoundSeek);
    ReadTrain(train, kFoundRead);
    if (train.Seat != 0) {
      WriteTicket(hold, train);
    } else {
      WriteScreen(std::string("Sorry, all tickets for the train are booked") + kLineEnd, kNoSeats);
    }
    CloseTrainFile(kBookingClose);
  }
  WriteScreen(kLineEnd, kBookingEnd);
}
