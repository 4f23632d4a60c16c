/*
 * Runs the details screen against a small base and checks what it shows for a number found, a
 * number not found and a base that is missing.
 */
#include "screens/show_details.h"

#include <gtest/gtest.h>

#include "console/terminal/key_decoder.h"
#include "tests/unit/console_fixture.h"
#include "tests/unit/train_bytes.h"
#include "trains/train_file.h"

namespace {

using ShowDetailsTest = ConsoleTest;

TEST_F(ShowDetailsTest, FoundTrainFillsAClearedScreen) {
  WriteFile("kovra.dat", Records({MakeTrain(5, "First"),
                                  MakeTrain(65535, DecodeText("Владивосток"), 65535, {0, 0}, {5, 7},
                                            {195, 1}, 65535, 65535),
                                  MakeTrain(65535, "Second")}));
  // -1 kept in 16 bits is 65535, so it finds the second record; the third has the same number, and
  // the first match wins.
  device.Type("-1\r");
  EXPECT_EQ(Run(ShowDetails), kReturned);
  EXPECT_EQ(Rows(12),
            (std::vector<std::string>{
                "Train information", "", "Number:      65535", "Destination: Владивосток",
                "Distance:    65535 km", "Time:        00:00", "Departure:   07:05",
                "Arriving:    01:195", "Price:       $65535", "Seat:        65535", "", ""}));
  EXPECT_EQ(device.shown.row, 12);
  EXPECT_LT(TrainFile.file.fd, 0);
}

TEST_F(ShowDetailsTest, UnknownNumberIsSaidUnderThePrompt) {
  // An empty base is no error: it has no trains, so 42 is simply unknown.
  WriteFile("kovra.dat", "");
  device.Type("42\r");
  EXPECT_EQ(Run(ShowDetails), kReturned);
  EXPECT_EQ(Rows(4),
            (std::vector<std::string>{"", "Enter train number: 42", "Sorry, no such train", ""}));
  EXPECT_EQ(device.shown.row, 5);
}

TEST_F(ShowDetailsTest, MissingBaseStopsWith2) {
  // No base is written first, unlike in the tests above.
  device.Type("1\r");
  EXPECT_EQ(Run(ShowDetails), 2);
}

}  // namespace
