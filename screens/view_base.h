// Menu item 1: the whole base as a table, a page at a time (pager.h).
#ifndef VELMORA_SCREENS_VIEW_BASE_H_
#define VELMORA_SCREENS_VIEW_BASE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "console/helpers.h"
#include "trains/train_record.h"

// Can stop the program.
void ViewBase();

// `text` filled out with blanks on the right, or cut, to exactly `width`.
std::string FitToWidth(std::string_view text, uint8_t width);

// One row of the table, line end not included, built in place: the widest
// the pieces make is 77 characters, with times of 7, and the room holds
// its line end too.
using TrainRowText = FixedText<80>;
TrainRowText TrainRow(uint16_t counter, const TrainRecord& train);

#endif  // VELMORA_SCREENS_VIEW_BASE_H_
