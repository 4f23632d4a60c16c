/*
 * Checks how a time, held as minutes and then hours, is printed and how WrapTime brings it into
 * range.
 */
#include "trains/time_of_day.h"

#include <gtest/gtest.h>

namespace {

TEST(TimeOfDayTest, FormatTimeWritesTwoDigitsAndNeverCuts) {
  struct {
    TimeOfDay t;
    const char* text;
  } cases[] = {{{5, 7}, "07:05"},     {{0, 0}, "00:00"},    {{59, 23}, "23:59"},
               {{30, 231}, "231:30"}, {{195, 1}, "01:195"}, {{255, 255}, "255:255"}};
  for (auto c : cases) EXPECT_EQ(FormatTime(c.t), c.text);
}

// At most one 60 and one 24 are taken off: {130, 23} leaves 70 minutes, and its carry turns hour
// 23 into 0. With {60, 255} the carry overflows the hour byte to 0.
TEST(TimeOfDayTest, WrapTimeCarriesAndWrapsOnce) {
  struct {
    TimeOfDay before, after;
  } cases[] = {{{75, 10}, {15, 11}}, {{60, 23}, {0, 0}},  {{130, 23}, {70, 0}},
               {{0, 50}, {0, 26}},   {{60, 255}, {0, 0}}, {{59, 23}, {59, 23}}};
  for (auto c : cases) {
    TimeOfDay t = c.before;
    WrapTime(t);
    EXPECT_EQ(FormatTime(t), FormatTime(c.after)) << FormatTime(c.before);
  }
}

}  // namespace
