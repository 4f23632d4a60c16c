/*
 * Adds typed-in trains to the base in a loop that runs at least once. AddRecords opens the file at
 * its end or creates it; each round then clears the screen, has AskTrainFields fill the record,
 * and writes it before asking whether to go on. The file stays open across the rounds and is
 * closed after the last answer.
 */
#include "screens/add_records.h"

#include "console/field_input.h"
#include "console/helpers.h"
#include "console/key_prompts.h"
#include "console/output.h"
#include "console/terminal/console.h"
#include "trains/time_field.h"
#include "trains/train_file.h"

namespace {

// Every prompt is 17 characters, so every answer starts in column 18.
void AskTrainFields(TrainRecord& train) {
  WriteScreen("Number:          ", kEntryNumberPrompt);
  train.Number = ReadNumberLine(kEntryNumber);
  WriteScreen("Destination:     ", kEntryDestPrompt);
  SetDest(train.Dest, ReadTextLine(20, kEntryDest));
  WriteScreen("Distance [km]:   ", kEntryDistPrompt);
  train.Dist = ReadNumberLine(kEntryDist);
  WriteScreen("Time [h:m]:      ", kEntryTimePrompt);
  ReadTimeField(train.Time);
  WriteScreen("Departure [h:m]: ", kEntryDepartPrompt);
  ReadTimeField(train.Depart);
  WriteScreen("Price [$]:       ", kEntryPricePrompt);
  train.Price = ReadNumberLine(kEntryPrice);
  WriteScreen("Seat:            ", kEntrySeatPrompt);
  train.Seat = ReadNumberLine(kEntrySeat);
}

}  // namespace

void AddRecords() {
  if (FileExists(TrainFile.name)) {
    OpenTrainFileAtEnd(TrainFile, kEntryOpen);
  } else {
    CreateTrainFile(kEntryCreate);
  }
  TrainRecord train;
  do {
    ClearScreen();
    WriteScreen(std::string("Enter train info") + kLineEnd + kLineEnd, kEntryHeading);
    AskTrainFields(train);
    // The arrival is not asked for: it follows from the two times just read, so it must be set
    // before the write.
    train.Arrive = ArrivalTime(train.Time, train.Depart);
    WriteTrain(train, kEntryWrite);
  } while (AskYesNo("\r\nContinue [y,n] ?"));
  CloseTrainFile(kEntryClose);
}
