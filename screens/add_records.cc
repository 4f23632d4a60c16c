#include "screens/add_records.h"

#include "console/field_input.h"
#include "console/helpers.h"
#include "console/key_prompts.h"
#include "console/output.h"
#include "console/platform/console.h"
#include "trains/time_field.h"
#include "trains/train_file.h"

namespace {

// Every prompt is 17 characters, so every answer starts in column 18.
void AskTrainFields(TrainRecord& train) {
  WriteScreen("Number:          ");
  train.Number = ReadNumberLine();
  WriteScreen("Destination:     ");
  SetDest(train.Dest, ReadTextLine(20));
  WriteScreen("Distance [km]:   ");
  train.Dist = ReadNumberLine();
  WriteScreen("Time [h:m]:      ");
  ReadTimeField(train.Time);
  WriteScreen("Departure [h:m]: ");
  ReadTimeField(train.Depart);
  WriteScreen("Price [$]:       ");
  train.Price = ReadNumberLine();
  WriteScreen("Seat:            ");
  train.Seat = ReadNumberLine();
}

}  // namespace

void AddRecords() {
  if (FileExists(TrainFile.name)) {
    OpenTrainFileAtEnd(TrainFile);
  } else {
    CreateTrainFile();
  }
  TrainRecord train;
  do {
    ClearScreen();
    WriteScreen(std::string("Enter train info") + kLineEnd + kLineEnd);
    AskTrainFields(train);
    train.Arrive = ArrivalTime(train.Time, train.Depart);
    WriteTrain(train);
  } while (AskYesNo("\r\nContinue [y,n] ?"));
  CloseTrainFile();
}
