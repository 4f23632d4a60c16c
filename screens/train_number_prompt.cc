#include "screens/train_number_prompt.h"

#include <string>

#include "console/field_input.h"
#include "console/helpers.h"
#include "console/output.h"

TrainIndex AskForTrain() {
  WriteScreen(kLineEnd);
  WriteScreen("Enter train number: ");
  TrainIndex index = FindTrain(ReadNumberLine());
  if (index == kNoTrain) WriteScreen(std::string("Sorry, no such train") + kLineEnd);
  return index;
}
