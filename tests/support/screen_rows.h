// What the tests read of a screen model.
#ifndef VELMORA_TESTS_SUPPORT_SCREEN_ROWS_H_
#define VELMORA_TESTS_SUPPORT_SCREEN_ROWS_H_

#include <string>

#include "console/terminal/screen_model.h"

// The bytes of one row, counted from 1, with its trailing blanks removed.
std::string ScreenRowText(const ScreenModel& screen, int row);

#endif  // VELMORA_TESTS_SUPPORT_SCREEN_ROWS_H_
