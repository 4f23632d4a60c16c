#include "screens/add_records.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "console/terminal/console.h"
#include "console/terminal/key_chars.h"
#include "tests/unit/console_fixture.h"
#include "tests/unit/train_bytes.h"
#include "trains/train_file.h"

namespace {

using AddRecordsTest = ConsoleTest;

// The keys of one train: number, destination, distance, time, departure,
// price and seat, each line ended by Enter.
std::string TrainKeys(const std::string& number, const std::string& dest,
                      const std::string& time = "5:50", const std::string& depart = "22:30") {
  return number + "\r" + dest + "\r1850\r" + time + "\r" + depart + "\r120\r45\r";
}

TEST_F(AddRecordsTest, OneTrainScreenAndItsBytes) {
  device.Type(TrainKeys("123", "Moscow"));
  EXPECT_EQ(Run(AddRecords), 255);  // waiting at the question
  EXPECT_EQ(Rows(12),
            (std::vector<std::string>{
                "Enter train info", "", "Number:          123", "Destination:     Moscow",
                "Distance [km]:   1850", "Time [h:m]:      5:50", "Departure [h:m]: 22:30",
                "Price [$]:       120", "Seat:            45", "", "Continue [y,n] ?", ""}));
  EXPECT_EQ(device.shown.row, 11);
  EXPECT_EQ(device.shown.column, 17);
  // The record is on the disk before the question is asked.
  EXPECT_EQ(ReadFile("kovra.dat"), Records({MakeTrain(123)}));
}

TEST_F(AddRecordsTest, NoEndsAndClosesEnterGoesOn) {
  device.Type(TrainKeys("1", "A"));
  device.Press(kKeyEnter);
  device.Type(TrainKeys("-1", "B"));
  device.Press(kKeyEsc);
  EXPECT_EQ(Run(AddRecords), kReturned);
  EXPECT_EQ(ReadFile("kovra.dat"), Records({MakeTrain(1, "A"), MakeTrain(65535, "B")}));
  EXPECT_LT(TrainFile.file.fd, 0);
  // The question is erased and the cursor left where the blank row began.
  EXPECT_EQ(Row(11), "");
  EXPECT_EQ(CursorRow(), 10);
  EXPECT_EQ(CursorColumn(), 1);
}

TEST_F(AddRecordsTest, QuestionOnTheBottomRowIsErasedWithOneMoreScroll) {
  // 15 empty lines at the number field move its answer to row 18 and the
  // fields after it to rows 19 to 24, so the question's line break scrolls
  // the screen and it stands on row 25.
  device.Type(std::string(15, '\r') + TrainKeys("1", "A"));
  device.Press('n');
  EXPECT_EQ(Run(AddRecords), kReturned);
  // Two rows scrolled off in all: the question's, and its erase's line end.
  EXPECT_EQ(Row(16), "1");
  EXPECT_EQ(Row(22), "Seat:            45");
  EXPECT_EQ(Row(23), "");
  EXPECT_EQ(Row(24), "");
  EXPECT_EQ(Row(25), "");
  EXPECT_EQ(CursorRow(), 25);
  EXPECT_EQ(CursorColumn(), 1);
}

TEST_F(AddRecordsTest, ArrivalIsTravelPlusDepartureWrappedOnce) {
  struct {
    const char* time;
    const char* depart;
    TimeOfDay arrive;
  } cases[] = {{"5:50", "22:30", {20, 4}},
               {"23:59", "23:59", {58, 23}},
               {"0:0", "7:5", {5, 7}},
               {"2:30", "22:45", {15, 1}}};
  std::string keys;
  std::string expected;
  for (const auto& c : cases) {
    keys += TrainKeys("9", "X", c.time, c.depart) + "y";
    TrainRecord train = MakeTrain(9, "X");
    train.Arrive = c.arrive;
    expected += Records({train});
  }
  device.Type(keys.substr(0, keys.size() - 1) + "n");
  EXPECT_EQ(Run(AddRecords), kReturned);
  std::string bytes = ReadFile("kovra.dat");
  ASSERT_EQ(bytes.size(), expected.size());
  for (size_t i = 0; i < bytes.size(); i += 35) {
    EXPECT_EQ(bytes.substr(i + 29, 2), expected.substr(i + 29, 2)) << "train " << i / 35;
  }
}

TEST_F(AddRecordsTest, AppendsAfterWholeRecordsAndClearsTheDestRoom) {
  TrainRecordBytes first = EncodeTrain(MakeTrain(1));
  first.fill(0xEE);
  first[2] = 2;
  std::string base(first.begin(), first.end());
  WriteFile("kovra.dat", base + "partial");
  device.Type(TrainKeys("70000", "Longer than twenty characters") + "n");
  EXPECT_EQ(Run(AddRecords), kReturned);
  EXPECT_EQ(ReadFile("kovra.dat"), base + Records({MakeTrain(4464, "Longer than twenty c")}));
}

TEST_F(AddRecordsTest, EmptyLineAtTheNumberMovesTheLaterPromptsDown) {
  device.Type("\r" + TrainKeys("5", ""));
  EXPECT_EQ(Run(AddRecords), 255);
  EXPECT_EQ(Row(3), "Number:");
  EXPECT_EQ(Row(4), "5");
  EXPECT_EQ(Row(5), "Destination:");
  EXPECT_EQ(Row(10), "Seat:            45");
  EXPECT_EQ(Row(12), "Continue [y,n] ?");
  EXPECT_EQ(ReadFile("kovra.dat"), Records({MakeTrain(5, "")}));
}

TEST_F(AddRecordsTest, ReadOnlyBaseStopsWith5BeforeTheScreenIsCleared) {
  WriteFile("kovra.dat", Records({MakeTrain(1)}));
  chmod("kovra.dat", 0444);
  EXPECT_EQ(Run(AddRecords), 5);
  EXPECT_TRUE(Row(1).starts_with("Runtime error 005 at ")) << Row(1);
  EXPECT_EQ(ReadFile("kovra.dat"), Records({MakeTrain(1)}));
}

TEST_F(AddRecordsTest, InvalidNumberKeepsTheTrainsBefore) {
  device.Type(TrainKeys("1", "A") + "y" + "2\rB\rfar\r");
  EXPECT_EQ(Run(AddRecords), 106);
  EXPECT_EQ(ReadFile("kovra.dat"), Records({MakeTrain(1, "A")}));
}

}  // namespace
