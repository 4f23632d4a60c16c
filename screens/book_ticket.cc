#include "screens/book_ticket.h"

#include "console/field_input.h"
#include "console/helpers.h"
#include "console/output.h"
#include "console/platform/console.h"
#include "screens/ticket_log.h"
#include "screens/train_number_prompt.h"
#include "trains/train_file.h"

namespace {

// Typed answers hold no control bytes, but a destination read from a damaged
// or foreign base may: in the log a CR or LF would break the ticket's lines
// and a Ctrl-Z would let the next booking cut this ticket off. They are
// logged as blanks.
std::string LogLineText(std::string text) {
  for (char& c : text) {
    if (static_cast<uint8_t>(c) < ' ') c = ' ';
  }
  return text;
}

}  // namespace

void WriteTicket(TrainRecord train) {
  ClearScreen();
  BindTicketLog();
  if (FileExists(TicketLog.name)) {
    AppendTicketLog(kLogAppend);
  } else {
    CreateTicketLog(kLogCreate);
  }
  WriteScreen(std::string("Personal data") + kLineEnd, kPersonalData);
  // The lines are kept until the ticket is complete: a stop on this screen
  // leaves no part of it in the log.
  std::string ticket = PromptAt(1, 3, kNameLabel) + kLineEnd;
  ticket += PromptAt(1, 4, kPassportLabel) + kLineEnd;
  ticket += std::string(kTrainNumberLabel) + NumberText(train.Number) + kLineEnd;
  ticket += std::string(kDestinationLabel) + LogLineText(DestText(train.Dest)) + kLineEnd;
  ticket += std::string(kDepartureLabel) + FormatTime(train.Depart) + kLineEnd;
  ticket += PromptAt(1, 5, kSeatLabel) + kLineEnd;
  ticket += std::string(kTicketRule) + kLineEnd;
  WriteTicketText(ticket, kLogWrite);
  CloseTicketLog(kLogClose);
}

void BookTicket() {
  TrainIndex index = AskForTrain();
  if (index != kNoTrain) {
    // While another window books this train, this one waits here, with the
    // number typed still in view, and then reads the count as that one left
    // it.
    OpenTrainFile(kFoundOpen);
    HoldTrain(index, kBookingHold);
    ClearScreen();
    TrainRecord train;
    SeekTrain(index, kFoundSeek);
    ReadTrain(train, kFoundRead);
    if (train.Seat != 0) {
      WriteTicket(train);
      --train.Seat;
      SeekTrain(index, kBookingSeek);
      WriteTrain(train, kBookingWrite);
    } else {
      WriteScreen(std::string("Sorry, all tickets for the train are booked") + kLineEnd, kNoSeats);
    }
    CloseTrainFile(kBookingClose);
  }
  WriteScreen(kLineEnd, kBookingEnd);
}
