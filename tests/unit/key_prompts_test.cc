#include "console/key_prompts.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/output.h"
#include "console/terminal/console.h"
#include "console/terminal/key_chars.h"
#include "tests/unit/console_fixture.h"

namespace {

using KeyPromptsTest = ConsoleTest;

// The two codes of an extended key are judged one at a time. The up arrow's 0 and 72 are both
// outside the set and dropped, but after the 0 of Alt+N its 49 equals '1' and is the answer.
TEST_F(KeyPromptsTest, GetKeyInSetDropsOtherKeysAndBothHalvesOfAnExtendedKey) {
  device.Type("xq");
  device.PressExtended(72);  // up arrow: 0 then "H"
  device.PressExtended(49);  // Alt+N: 0 then "1", which is in the set
  int key = 0;
  EXPECT_EQ(Run([&] { key = GetKeyInSet(MakeKeySet({'1', '2'})); }), kReturned);
  EXPECT_EQ(key, '1');
  EXPECT_EQ(device.keys_left(), 0u);
  EXPECT_EQ(Row(1), "");
}

// The Cyrillic letters that count are those on the Y and N keys of the Russian layout, so the
// answer works without switching it.
TEST_F(KeyPromptsTest, AskYesNoTakesOnlyItsTenKeys) {
  const struct {
    bool yes;
    std::vector<int> keys;
  } answers[] = {
      {true, {kKeyEnter, 'Y', 'y', kKeyCyrillicCapitalEn, kKeyCyrillicSmallEn}},
      {false, {kKeyEsc, 'N', 'n', kKeyCyrillicCapitalTe, kKeyCyrillicSmallTe}},
  };
  for (const auto& answer : answers) {
    for (int key : answer.keys) {
      device.Type("a\x8e\xae\x89");  // a, Cyrillic O, o and Y are no answer
      device.Press(key);
      // Starts as the wrong answer, so that a call that sets nothing fails.
      bool yes = !answer.yes;
      EXPECT_EQ(Run([&] { yes = AskYesNo("Sure? "); }), kReturned);
      EXPECT_EQ(yes, answer.yes) << key;
      EXPECT_EQ(device.keys_left(), 0u);
    }
  }
}

TEST_F(KeyPromptsTest, AskYesNoErasesItselfAndReturnsToWhereItBegan) {
  WriteScreen("Question: ", kInTest);
  device.Press('y');
  EXPECT_EQ(Run([] { AskYesNo("Continue [y,n] ?"); }), kReturned);
  EXPECT_EQ(Row(1), "Question:");
  // "Question: " is ten characters long, so the prompt began at column 11. Row shows the text
  // without its trailing blank.
  EXPECT_EQ(CursorColumn(), 11);
  EXPECT_EQ(CursorRow(), 1);
}

TEST_F(KeyPromptsTest, AskYesNoErasesTheRowsItsLineBreaksReached) {
  WriteScreen("above\r\n", kInTest);
  device.Press('n');
  EXPECT_EQ(Run([] { AskYesNo("\r\nContinue [y,n] ?"); }), kReturned);
  EXPECT_EQ(Rows(3), (std::vector<std::string>{"above", "", ""}));
  // The prompt began on row 2 and its line break took it to row 3. Both rows are blank again, and
  // the cursor is back at the start of row 2.
  EXPECT_EQ(CursorRow(), 2);
  EXPECT_EQ(CursorColumn(), 1);
}

TEST_F(KeyPromptsTest, EmptyQuestionStillWritesItsLineEnd) {
  WriteScreen("abc", kInTest);
  device.Press(kKeyEnter);
  EXPECT_EQ(Run([] { EXPECT_TRUE(AskYesNo("")); }), kReturned);
  EXPECT_EQ(Row(1), "abc");
  EXPECT_EQ(CursorRow(), 1);
  EXPECT_EQ(CursorColumn(), 4);
  // On the bottom row the line end shows: it scrolls the screen.
  MoveCursor(1, 25);
  WriteScreen("xyz", kInTest);
  device.Press(kKeyEnter);
  EXPECT_EQ(Run([] { EXPECT_TRUE(AskYesNo("")); }), kReturned);
  EXPECT_EQ(Row(24), "xyz");
  EXPECT_EQ(Row(25), "");
  // The cursor returns to the same row and column numbers, not to the text: "xyz" has scrolled up
  // to row 24.
  EXPECT_EQ(CursorRow(), 25);
  EXPECT_EQ(CursorColumn(), 4);
}

TEST_F(KeyPromptsTest, WaitAnyKeyErasesItsPromptAndEndsTheLine) {
  WriteScreen("text\r\n", kInTest);
  device.Type("q");
  EXPECT_EQ(Run(WaitAnyKey), kReturned);
  EXPECT_EQ(Rows(2), (std::vector<std::string>{"text", ""}));
  // The prompt stood on row 2, and the line end written after erasing it moves the cursor on to
  // row 3.
  EXPECT_EQ(CursorRow(), 3);
  EXPECT_EQ(CursorColumn(), 1);
}

// The pause takes a single code, the 0 of the down arrow, so the next read gets the 80.
TEST_F(KeyPromptsTest, ExtendedKeyAtThePauseLeavesItsScanCodeWaiting) {
  device.PressExtended(80);
  int next = 0;
  EXPECT_EQ(Run([&] {
              WaitAnyKey();
              next = NextKeyChar();
            }),
            kReturned);
  EXPECT_EQ(next, 80);
}

// A key that gives no character (an unknown function key, Alt+Backspace)
// ends the pause and nothing else: the prompts and the line editor read on.
TEST_F(KeyPromptsTest, KeyWithoutCharEndsOnlyThePause) {
  device.Press(kKeyWithoutChar);
  device.Type("x");
  int next = 0;
  EXPECT_EQ(Run([&] {
              WaitAnyKey();
              next = NextKeyChar();
            }),
            kReturned);
  EXPECT_EQ(next, 'x');

  device.Press(kKeyWithoutChar);
  device.Press('2');
  int key = 0;
  EXPECT_EQ(Run([&] { key = GetKeyInSet(MakeKeySet({'1', '2'})); }), kReturned);
  EXPECT_EQ(key, '2');

  device.Press(kKeyWithoutChar);
  device.Press(kKeyWithoutChar);
  bool yes = true;
  device.Press('n');
  EXPECT_EQ(Run([&] { yes = AskYesNo("Sure? "); }), kReturned);
  EXPECT_FALSE(yes);
  EXPECT_EQ(device.keys_left(), 0u);
}

// No key is queued, so the program stops inside the pause, before the prompt would be erased.
TEST_F(KeyPromptsTest, PauseShowsItsPromptWhileItWaits) {
  EXPECT_EQ(Run(WaitAnyKey), 255);
  EXPECT_EQ(Row(1), "Press any key to continue");
}

TEST_F(KeyPromptsTest, BreakAtAPromptStopsWith255) {
  device.Press(kKeyBreak);
  EXPECT_EQ(Run([] { AskYesNo("Sure? "); }), 255);
}

using LineEditorTest = ConsoleTest;

// The line goes "abc", "a", "ax", then empty at Esc, "yz" and "y". Without an Enter the keys run
// out, hence 255, and the screen stays as the last edit left it.
TEST_F(LineEditorTest, BackspaceAndEscEraseTheirEcho) {
  WriteScreen("> ", kInTest);
  device.Type("abc");
  device.Press(kKeyBackspace);
  device.Press(kKeyBackspace);
  device.Type("x");
  device.Press(kKeyEsc);
  device.Type("yz");
  device.Press(kKeyBackspace);
  EXPECT_EQ(Run([] {
              std::string line;
              ConsoleIn(line);
            }),
            255);
  EXPECT_EQ(Row(1), "> y");
  EXPECT_EQ(device.shown.column, 4);
}

// The "b" lands in column 80 and the cursor wraps to row 2, so the first backspace has to go back
// up a row to erase it.
TEST_F(LineEditorTest, BackspaceTakesBackAWrappedCharacter) {
  MoveCursor(79, 1);
  device.Type("ab");
  device.Press(kKeyBackspace);
  device.Press(kKeyBackspace);
  EXPECT_EQ(Run([] {
              std::string line;
              ConsoleIn(line);
            }),
            255);
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Row(2), "");
  EXPECT_EQ(device.shown.column, 79);
  EXPECT_EQ(device.shown.row, 1);
}

// Code 26 and the tab add nothing to the line, which ends in CR LF although the key sent only CR.
TEST_F(LineEditorTest, EnterEchoesCrLfAndEndsTheLine) {
  device.Type("hi\x1a\t\r");
  std::string line;
  EXPECT_EQ(Run([&] { ConsoleIn(line); }), kReturned);
  EXPECT_EQ(line, "hi\r\n");
  EXPECT_EQ(device.shown.row, 2);
  EXPECT_EQ(device.shown.column, 1);
}

TEST_F(LineEditorTest, KeyWithoutCharTypesNothing) {
  device.Type("a");
  device.Press(kKeyWithoutChar);
  device.Type("b\r");
  std::string line;
  EXPECT_EQ(Run([&] { ConsoleIn(line); }), kReturned);
  EXPECT_EQ(line, "ab\r\n");
  EXPECT_EQ(Row(1), "ab");
}

// The drawing before the first key fails: the line editor stops there,
// with the failed write's number, and takes no key.
TEST_F(LineEditorTest, FailedEchoStopsTheProgramWithItsNumber) {
  device.fail_writes_with = ErrorNumber::kGeneralFailure;
  device.Type("a\r");
  std::string line;
  EXPECT_EQ(Run([&] { ConsoleIn(line); }), 162);
  EXPECT_EQ(device.keys_left(), 2u);
}

}  // namespace
