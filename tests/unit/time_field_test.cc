/*
 * Types keys on the fixture's device, lets ReadTimeField read them inside Run, and checks the
 * stored time through FormatTime. The table covers conversion and wrapping, one run for each row;
 * the screen test covers where a second attempt is drawn.
 */
#include "trains/time_field.h"

#include <gtest/gtest.h>

#include "console/output.h"
#include "tests/unit/case_name.h"
#include "tests/unit/console_fixture.h"

namespace {

struct TimeFieldCase {
  const char* name;
  const char* typed;  // one or more lines, each ended by Enter
  const char* stored;
};

void PrintTo(const TimeFieldCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(std::string(c.typed));
}

// A value past its range is lowered once, not reduced to a remainder, so the result can still be
// out of range. Hour 300 is 44 in a byte, and 44 - 24 = 20. Minute 255 gives 195 and one hour
// more. In 99:99 the minute becomes 39 and the hour 99 + 1 - 24 = 76.
const TimeFieldCase kTimeFieldCases[] = {
    {"one digit each", "7:5\r", "07:05"},
    {"hour 24 wraps to 0", "24:00\r", "00:00"},
    {"only the first five characters count", "12:345\r", "12:34"},
    {"hour -1 is byte 255, wrapped once", "-1:30\r", "231:30"},
    {"hour 300 keeps its low 8 bits", "300:1\r", "20:01"},
    {"minute 255 carries one hour, once", "0:255\r", "01:195"},
    {"both past their range, each wrapped once", "99:99\r", "76:39"},
    {"text after the five characters is dropped", "12:30pm\r", "12:30"},
    {"a blank before the hour", " 7:05\r", "07:05"},
    {"a blank before the minute", "7: 05\r", "07:05"},
    {"blanks in front push the last digit out", "  7:30\r", "07:03"},
    {"a hexadecimal hour", "$A:30\r", "10:30"},
    {"plus signs", "+7:+5\r", "07:05"},
    {"a blank after the hour is asked again", "7 :05\r1:2\r", "01:02"},
    {"what does not convert is asked again", "730\r\r:30\r7:\r1:2:3\r8:9\r", "08:09"},
};

class TimeFieldTest : public ConsoleTest, public ::testing::WithParamInterface<TimeFieldCase> {};

TEST_P(TimeFieldTest, StoresTheWrappedTime) {
  device.Type(GetParam().typed);
  TimeOfDay t;
  EXPECT_EQ(Run([&] { ReadTimeField(t); }), kReturned);
  EXPECT_EQ(FormatTime(t), GetParam().stored);
  // Keys left over would mean that an attempt meant to be refused was taken.
  EXPECT_EQ(device.keys_left(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Typed, TimeFieldTest, ::testing::ValuesIn(kTimeFieldCases), NamedByCase());

using TimeFieldScreenTest = ConsoleTest;

TEST_F(TimeFieldScreenTest, FailedAttemptIsBlankedAndAskedAgainInPlace) {
  WriteScreen("Time [h:m]:      ", kInTest);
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
