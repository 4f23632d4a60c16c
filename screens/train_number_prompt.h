// The train number asked under the menu by the details and booking screens.
#ifndef VELMORA_SCREENS_TRAIN_NUMBER_PROMPT_H_
#define VELMORA_SCREENS_TRAIN_NUMBER_PROMPT_H_

#include "trains/train_file.h"

// Asks for a train number one empty line under the menu and finds the first
// train carrying it. When there is none, says so under the prompt and gives
// kNoTrain. Can stop the program.
TrainIndex AskForTrain();

#endif  // VELMORA_SCREENS_TRAIN_NUMBER_PROMPT_H_
