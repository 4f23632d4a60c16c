/*
 * Shows one train's record on a cleared screen, a labelled line for each value. ShowDetails takes
 * the index from AskForTrain, reads the record through OpenTrainAt and closes the file before it
 * writes any line; for kNoTrain it goes straight to the closing line end.
 */
#include "screens/show_details.h"

#include <string>

#include "console/helpers.h"
#include "console/output.h"
#include "console/terminal/console.h"
#include "screens/train_number_prompt.h"

namespace {

void WriteDetailLine(const char* label, const std::string& value) {
  WriteScreen(label + value + kLineEnd, kDetailLine);
}

}  // namespace

void ShowDetails() {
  TrainIndex index = AskForTrain();
  if (index != kNoTrain) {
    ClearScreen();
    TrainRecord train;
    OpenTrainAt(index, train);
    // The lines below use only the copy in `train`, so the base need not stay open.
    CloseTrainFile(kDetailsClose);
    WriteScreen(std::string("Train information") + kLineEnd + kLineEnd, kDetailsHeading);
    WriteDetailLine("Number:      ", NumberText(train.Number));
    WriteDetailLine("Destination: ", DestText(train.Dest));
    WriteDetailLine("Distance:    ", NumberText(train.Dist) + " km");
    WriteDetailLine("Time:        ", FormatTime(train.Time));
    WriteDetailLine("Departure:   ", FormatTime(train.Depart));
    WriteDetailLine("Arriving:    ", FormatTime(train.Arrive));
    WriteDetailLine("Price:       $", NumberText(train.Price));
    WriteDetailLine("Seat:        ", NumberText(train.Seat));
  }
  WriteScreen(kLineEnd, kDetailsEnd);
}
