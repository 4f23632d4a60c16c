#include "screens/add_records.h"

#include "console/field_input.h"
#include "console/helpers.h"
#include "console/key_prompts.h"
#include "console/output.h"
#include "console/platform/console.h"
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
    train.Arrive.Hour = static_cast<uint8_t>(train.Time.Hour + train.Depart.Hour);
    train.Arrive.Minute = static_cast<uint8_t>(train.Time.Minute + train.Depart.Minute);
    WrapTime(train.Arrive);
    WriteTrain(train);
  } while (AskYesNo("\r\nContinue [y,n] ?"));
  CloseTrainFile();
}
