/*
 * Prompts, looks the number up and reports a miss itself, so callers need only compare the result
 * with kNoTrain.
 */
#include "screens/train_number_prompt.h"

#include <string>

#include "console/field_input.h"
#include "console/helpers.h"
#include "console/output.h"

TrainIndex AskForTrain() {
  WriteScreen(kLineEnd, kAskGap);
  WriteScreen("Enter train number: ", kAskPrompt);
  TrainIndex index = FindTrain(ReadNumberLine(kAskNumber));
  if (index == kNoTrain) WriteScreen(std::string("Sorry, no such train") + kLineEnd, kNoSuchTrain);
  return index;
}
