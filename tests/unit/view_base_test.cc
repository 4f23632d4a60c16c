/*
 * Checks the train list from its pieces up to the whole program. FitToWidth and TrainRow are
 * compared as text. The other tests write a base, type the menu choice and any page key, run the
 * program, and read the screen as it stood when the run ended.
 */
#include "screens/view_base.h"

#include <gtest/gtest.h>

#include "app/main_menu.h"
#include "console/helpers.h"
#include "tests/unit/console_fixture.h"
#include "tests/unit/menu_screen.h"
#include "tests/unit/train_bytes.h"

namespace {

constexpr char kTitle[] = "KOVRA.DAT: Train Information";
constexpr char kHeading[] =
    " N | Number |     Dest     | Dist |  Time | Depart | Arrive | Price | Seat";
const std::string kRule(76, '-');
// The seat column is 3 wide, so TrainRow ends this row with one more blank; rows read back from
// the screen come without it.
constexpr char kMoscowRow[] =
    "  0|    123 | Moscow       | 1850 | 05:50 |  22:30 |  04:20 | 120   | 45";

// Numbers run up from 100, so a row tells which record it shows: record 17 is train 117.
std::string ManyTrains(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += Records({MakeTrain(static_cast<uint16_t>(100 + i))});
  return bytes;
}

TEST(FitToWidthTest, FillsOrCuts) {
  EXPECT_EQ(FitToWidth("", 3), "   ");
  EXPECT_EQ(FitToWidth("abc", 3), "abc");
  EXPECT_EQ(FitToWidth("abcdef", 3), "abc");
  EXPECT_EQ(FitToWidth("abc", 0), "");
}

TEST(TrainRowTest, PiecesStandInTheirColumns) {
  EXPECT_EQ(TrainRow(0, MakeTrain(123)).view(), std::string(kMoscowRow) + " ");
  // Numbers are cut on the right like text, so a row can show fewer digits than the record holds:
  // Dist 12345 shows as 1234 and Seat 1500 as 150.
  EXPECT_EQ(TrainRow(17, MakeTrain(65535, "A very long destinatio", 12345, {50, 5}, {30, 22},
                                   {20, 4}, 65535, 1500))
                .view(),
            " 17|  65535 | A very long  | 1234 | 05:50 |  22:30 |  04:20 | 65535 | 150");
  // A time wider than 5 characters pushes everything after it right.
  EXPECT_EQ(TrainRow(1, MakeTrain(1, "", 0, {30, 231}, {195, 1}, {0, 0}, 0, 0)).view(),
            "  1|      1 |              | 0    | 231:30 | 01:195 |  00:00 | 0     | 0  ");
  // The widest row there is, every piece at its widest, is kept whole with
  // room for its line end.
  TrainRowText widest = TrainRow(17, MakeTrain(65535, "A very long destinatio", 65535, {255, 255},
                                               {255, 255}, {255, 255}, 65535, 65535));
  widest.Append(kLineEnd);
  EXPECT_EQ(widest.view(),
            " 17|  65535 | A very long  | 6553 | 255:255 | 255:255 | 255:255 | 65535 | 655\r\n");
}

using ViewBaseTest = ConsoleTest;

TEST_F(ViewBaseTest, EmptyBaseWritesOneLineEndUnderTheMenu) {
  WriteFile("kovra.dat", "");
  // No key is typed for the pause, so the run ends there with 255 and its screen is kept for the
  // checks. The list's title is missing too: with no train to show, the menu is not cleared away.
  device.Type("1");
  EXPECT_EQ(RunProgram(), 255);
  EXPECT_EQ(Rows(kPromptRowUnderMenu), MenuAnd({"", "Press any key to continue"}));
}

TEST_F(ViewBaseTest, OneTrainPageThenTheMenuPauseOnRow7) {
  WriteFile("kovra.dat", Records({MakeTrain(123)}));
  device.Type("1");
  EXPECT_EQ(RunProgram(), 255);
  EXPECT_EQ(Rows(8), (std::vector<std::string>{kTitle, "", kHeading, kRule, kMoscowRow, "",
                                               "Press any key to continue", ""}));
}

TEST_F(ViewBaseTest, FullPageUsesRows1To24AndPauses) {
  // Four rows of title and heading, then 18 trains on rows 5 to 22, an empty row 23 and the pause
  // on row 24. One train more would not fit, so 18 is the page size.
  WriteFile("kovra.dat", ManyTrains(18));
  device.Type("1");
  EXPECT_EQ(RunProgram(), 255);
  EXPECT_EQ(Row(5).substr(0, 13), "  0|    100 |");
  EXPECT_EQ(Row(22).substr(0, 13), " 17|    117 |");
  EXPECT_EQ(Row(23), "");
  EXPECT_EQ(Row(24), "Press any key to continue");
}

TEST_F(ViewBaseTest, EighteenTrainsEndWithTheMenuPauseOnRow2) {
  WriteFile("kovra.dat", ManyTrains(18));
  // The blank after the 1 answers the pause of the full page. The screen is then cleared, but no
  // second title follows, since no train is left.
  device.Type("1 ");
  EXPECT_EQ(RunProgram(), 255);
  EXPECT_EQ(Rows(3), (std::vector<std::string>{"", "Press any key to continue", ""}));
  for (int row = 3; row <= 25; ++row) EXPECT_EQ(Row(row), "");
}

TEST_F(ViewBaseTest, NineteenthTrainStartsANewPageAtCounterZero) {
  WriteFile("kovra.dat", ManyTrains(19));
  // Record 18 is train 118. The counter in the first column starts over with the page, so it shows
  // 0 and not the record's index.
  device.Type("1 ");
  EXPECT_EQ(RunProgram(), 255);
  EXPECT_EQ(Rows(8), (std::vector<std::string>{
                         kTitle, "", kHeading, kRule,
                         "  0|    118 | Moscow       | 1850 | 05:50 |  22:30 |  04:20 | 120   | 45",
                         "", "Press any key to continue", ""}));
}

TEST_F(ViewBaseTest, ATornLastRecordIsCutBackAndTheWholeRowsListed) {
  // 50 bytes are train 123 and 15 bytes of train 124.
  WriteFile("kovra.dat", Records({MakeTrain(123), MakeTrain(124)}).substr(0, 50));
  device.Type("1");
  EXPECT_EQ(RunProgram(), 255);  // the keys ran out at the pause after the list
  EXPECT_EQ(Row(5), kMoscowRow);
  EXPECT_EQ(Row(6), "");
  EXPECT_EQ(ReadFile("kovra.dat"), Records({MakeTrain(123)}));
}

TEST_F(ViewBaseTest, MissingBaseStopsWith2UnderTheMenu) {
  device.Type("1");
  EXPECT_EQ(RunProgram(), 2);
  // The open fails before anything is cleared, so the menu still stands above the message.
  EXPECT_EQ(Rows(kRowUnderMenu - 1), MenuAnd());
  // The location that the program's first releases gave for it, too.
  EXPECT_EQ(Row(kRowUnderMenu), "Runtime error 002 at 07CA:003E.");
}

}  // namespace
