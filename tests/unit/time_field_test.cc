/*
 * Types answers into the time field and checks the time stored, then how a refused answer is
 * cleared from the screen and asked again.
 */
#include "trains/time_field.h"

#include <gtest/gtest.h>

#include "console/output.h"
#include "tests/unit/console_fixture.h"

namespace {

struct TimeFieldCase {
  const char* typed;  // one or more lines, each ended by Enter
  const char* stored;
};

// GoogleTest finds this by the type's namespace and uses it to name a failing case; PrintToString
// shows each Enter as an escape.
void PrintTo(const TimeFieldCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(std::string(c.typed));
}

// Only the first five characters count, so "  7:30" is read as 7:3. Each number is kept in one
// byte and then wrapped once: -1 becomes 255, less 24 is 231; 0:255 gives 255 - 60 = 195 minutes
// and carries one hour. Lines that make no time are refused, and the next one is read.
const TimeFieldCase kTimeFieldCases[] = {
    {"7:5\r", "07:05"},    {"24:00\r", "00:00"},      {"12:345\r", "12:34"},
    {"-1:30\r", "231:30"}, {"300:1\r", "20:01"},      {"0:255\r", "01:195"},
    {"99:99\r", "76:39"},  {"12:30pm\r", "12:30"},    {" 7:05\r", "07:05"},
    {"7: 05\r", "07:05"},  {"  7:30\r", "07:03"},     {"$A:30\r", "10:30"},
    {"+7:+5\r", "07:05"},  {"7 :05\r1:2\r", "01:02"}, {"730\r\r:30\r7:\r1:2:3\r8:9\r", "08:09"},
};

class TimeFieldTest : public ConsoleTest, public ::testing::WithParamInterface<TimeFieldCase> {};

TEST_P(TimeFieldTest, StoresTheWrappedTime) {
  device.Type(GetParam().typed);
  TimeOfDay t;
  EXPECT_EQ(Run([&] { ReadTimeField(t); }), kReturned);
  EXPECT_EQ(FormatTime(t), GetParam().stored);
  // Nothing is left over: every refused line was used up, and no line after the accepted one was
  // needed.
  EXPECT_EQ(device.keys_left(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Typed, TimeFieldTest, ::testing::ValuesIn(kTimeFieldCases));

using TimeFieldScreenTest = ConsoleTest;

TEST_F(TimeFieldScreenTest, FailedAttemptIsBlankedAndAskedAgainInPlace) {
  WriteScreen("Time [h:m]:      ", kInTest);
  // The 14 letters stand in columns 18 to 31; the blanks cover a to j, and 7:5 is then typed over
  // the first three.
  device.Type("abcdefghijklmn\r7:5\r");
  TimeOfDay t;
  EXPECT_EQ(Run([&] { ReadTimeField(t); }), kReturned);
  // Ten blanks clear the start of the old attempt; its 11th character on
  // stays; the row below, where Enter's echo went, is untouched.
  EXPECT_EQ(Row(1), "Time [h:m]:      7:5       klmn");
  EXPECT_EQ(Row(2), "");
  EXPECT_EQ(device.shown.row, 2);
  EXPECT_EQ(device.shown.column, 1);
}

}  // namespace
