#include "screens/view_base.h"

#include "console/helpers.h"
#include "console/key_prompts.h"
#include "console/output.h"
#include "console/platform/console.h"
#include "trains/train_file.h"

namespace {

constexpr uint16_t kPageRows = 18;
constexpr std::string_view kTitle = "KOVRA.DAT: Train Information";
constexpr std::string_view kHeading =
    " N | Number |     Dest     | Dist |  Time | Depart | Arrive | Price | Seat ";

void WritePageHead() {
  ClearScreen();
  std::string rule = RepeatChar('-', 76);
  WriteScreen(std::string(kTitle) + kLineEnd + kLineEnd);
  WriteScreen(std::string(kHeading) + kLineEnd);
  WriteScreen(rule + kLineEnd);
}

}  // namespace

std::string FitToWidth(std::string_view text, uint8_t width) {
  std::string fitted(text.substr(0, width));
  if (fitted.size() < width) fitted += RepeatChar(' ', static_cast<uint8_t>(width - fitted.size()));
  return fitted;
}

std::string TrainRow(uint16_t counter, const TrainRecord& train) {
  return PadLeft(NumberText(counter), 3) + "| " + PadLeft(NumberText(train.Number), 6) + " | " +
         FitToWidth(DestText(train.Dest), 12) + " | " + FitToWidth(NumberText(train.Dist), 4) +
         " | " + PadLeft(FormatTime(train.Time), 5) + " | " + PadLeft(FormatTime(train.Depart), 6) +
         " | " + PadLeft(FormatTime(train.Arrive), 6) + " | " +
         FitToWidth(NumberText(train.Price), 5) + " | " + FitToWidth(NumberText(train.Seat), 3);
}

void ViewBase() {
  uint16_t counter = 0;
  OpenTrainFile();
  while (!TrainFileAtEnd()) {
    if (counter == 0) WritePageHead();
    TrainRecord train;
    ReadTrain(train);
    WriteScreen(TrainRow(counter, train) + kLineEnd);
    if (++counter == kPageRows) {
      WriteScreen(kLineEnd);
      WaitAnyKey();
      ClearScreen();
      counter = 0;
    }
  }
  WriteScreen(kLineEnd);
  CloseTrainFile();
}
