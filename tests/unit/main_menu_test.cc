#include <gtest/gtest.h>

#include "console/terminal/key_chars.h"
#include "tests/unit/console_fixture.h"
#include "tests/unit/menu_screen.h"

namespace {

using MainMenuTest = ConsoleTest;

TEST_F(MainMenuTest, DrawsTitleAndMenuThenWaitsUnderIt) {
  EXPECT_EQ(RunProgram(), 255);  // the keys ran out, as at break
  // The menu has ten rows, so this compares eleven, the last one empty.
  EXPECT_EQ(Rows(kRowUnderMenu), MenuAnd({""}));
  EXPECT_EQ(device.shown.row, kRowUnderMenu);
  EXPECT_EQ(device.shown.column, 1);
}

TEST_F(MainMenuTest, ZeroAndEscSayGoodByeAtOnce) {
  // The list needs one element type, so '0' is made an int like kKeyEsc.
  for (int key : {int{'0'}, kKeyEsc}) {
    device.Press(key);
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(Row(1), "Good bye");
    EXPECT_EQ(Row(2), "");
    EXPECT_EQ(device.shown.row, 2);
    EXPECT_EQ(device.keys_left(), 0u);
  }
}

TEST_F(MainMenuTest, OtherKeysChangeNothing) {
  device.Type("56789aZ \t");
  device.Press(kKeyEnter);
  device.Press(kKeyBackspace);
  device.PressExtended(72);  // up arrow: its scan code "H" is no menu key
  device.Press(0);
  device.Press(59);
  device.Press(kKeyWithoutChar);  // Alt+Backspace, say
  EXPECT_EQ(RunProgram(), 255);
  EXPECT_EQ(Rows(kRowUnderMenu), MenuAnd({""}));
  EXPECT_EQ(device.shown.row, kRowUnderMenu);
}

TEST_F(MainMenuTest, BreakShowsCaretCUnderTheMenu) {
  device.Type("7");
  device.Press(kKeyBreak);
  EXPECT_EQ(RunProgram(), 255);
  EXPECT_EQ(Row(kRowUnderMenu), "^C");
  EXPECT_EQ(device.shown.row, kRowUnderMenu + 1);
}

TEST_F(MainMenuTest, KeyAfterThePauseRedrawsTheMenu) {
  WriteFile("kovra.dat", "");
  // "1" opens the list of an empty base and "x" ends its pause.
  device.Type("1x");
  EXPECT_EQ(RunProgram(), 255);
  EXPECT_EQ(Rows(kRowUnderMenu), MenuAnd({""}));
}

}  // namespace
