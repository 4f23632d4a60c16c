/*
 * Types lines on the scripted device and checks what the number and text fields make of them, both
 * the value returned and the rows left on the screen. ReadNumberLine is tried from a table where
 * each case ends in a value or a stop; ReadTextLine, PromptAt, ParseNumber and AppendPadded have
 * tests of their own. Keys are queued before the read, and Run catches the stop that a bad number
 * raises.
 */
#include "console/field_input.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "console/helpers.h"
#include "console/io_check.h"
#include "console/output.h"
#include "console/terminal/console.h"
#include "console/terminal/key_chars.h"
#include "console/terminal/key_decoder.h"
#include "tests/unit/case_name.h"
#include "tests/unit/console_fixture.h"

namespace {

using ::testing::MatchesRegex;

struct NumberCase {
  const char* name;
  const char* typed;  // keys, Enter included
  int expected;       // the value, or -(exit code) for a stop
};

// Printing through std::string quotes the keys and escapes control characters, so Enter shows as
// \r in a failure message.
void PrintTo(const NumberCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(std::string(c.typed));
}

// Negative, so it cannot be mistaken for a value: the field gives a uint16_t, 0 to 65535.
constexpr int kStop106 = -106;

// A number is checked against the signed 32-bit range first and only then cut to its low 16 bits:
// 70000 - 65536 = 4464, and -$10 is -16, which gives 65536 - 16 = 65520. Hexadecimal may fill all
// 32 bits, so $FFFFFFFF passes while 2147483648 stops. In the case of 32 zeros and a 5, the 5 is
// the 33rd character and is not read, hence 0.
const NumberCase kNumberCases[] = {
    {"blanks around the number and text after it", "  42  abc\r", 42},
    {"an empty line is asked again", "\r7\r", 7},
    {"lines of blanks are asked again", "   \r \r7\r", 7},
    {"minus one is 65535", "-1\r", 65535},
    {"65536 wraps to 0", "65536\r", 0},
    {"70000 keeps its low 16 bits", "70000\r", 4464},
    {"hexadecimal in capitals", "$FFFF\r", 65535},
    {"hexadecimal in small letters", "$ffff\r", 65535},
    {"negative hexadecimal", "-$10\r", 65520},
    {"a plus sign", "+5\r", 5},
    {"the least 32-bit number", "-2147483648\r", 0},
    {"the greatest 32-bit number", "2147483647\r", 65535},
    {"hexadecimal of 32 bits", "$FFFFFFFF\r", 65535},
    {"hexadecimal with leading zeros", "$000000000000FFFF\r", 65535},
    {"only the first 32 characters are read", "000000000000000000000000000000005\r", 0},
    {"the 33rd character is left on the line", "00000000000000000000000000000001x\r", 1},
    {"letters after the digits", "12abc\r", kStop106},
    {"a decimal point", "1.5\r", kStop106},
    {"a thousands comma", "1,000\r", kStop106},
    {"a C hexadecimal prefix", "0x10\r", kStop106},
    {"a plus sign alone", "+\r", kStop106},
    {"a minus sign alone", "-\r", kStop106},
    {"a dollar sign alone", "$\r", kStop106},
    {"minus and dollar alone", "-$\r", kStop106},
    {"one past the greatest 32-bit number", "2147483648\r", kStop106},
    {"one below the least 32-bit number", "-2147483649\r", kStop106},
    {"hexadecimal past 32 bits", "$100000000\r", kStop106},
    {"not a hexadecimal digit", "$FG\r", kStop106},
    {"a Cyrillic letter", "\xad\r", kStop106},
};

class NumberFieldTest : public ConsoleTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberFieldTest, GivesLow16BitsOrStopsWith106) {
  const NumberCase& c = GetParam();
  device.Type(c.typed);
  uint16_t value = 0;
  int stop = Run([&] { value = ReadNumberLine(kInTest); });
  if (c.expected < 0) {
    // Only the stop is compared, since value keeps its initial 0 when the read throws.
    EXPECT_EQ(stop, -c.expected);
  } else {
    EXPECT_EQ(stop, kReturned);
    EXPECT_EQ(value, c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, NumberFieldTest, ::testing::ValuesIn(kNumberCases), NamedByCase());

using FieldInputTest = ConsoleTest;

TEST_F(FieldInputTest, NumberFieldDropsTheRestOfItsLine) {
  // Were " 34" left for the next read, second would be 34 and not 56.
  device.Type("12 34\r56\r");
  uint16_t first = 0, second = 0;
  EXPECT_EQ(Run([&] {
              first = ReadNumberLine(kInTest);
              second = ReadNumberLine(kInTest);
            }),
            kReturned);
  EXPECT_EQ(first, 12);
  EXPECT_EQ(second, 56);
}

TEST_F(FieldInputTest, EmptyLinesAtANumberFieldWaitOnTheNextRow) {
  WriteScreen("Price: ", kInTest);
  // The two lines without a number each move the cursor down a row, from 1 to 3, and the prompt is
  // not written again. The 9 is echoed on row 3 and its Enter leaves the cursor on row 4.
  device.Type("\r  \r9\r");
  EXPECT_EQ(Run([] { EXPECT_EQ(ReadNumberLine(kInTest), 9); }), kReturned);
  EXPECT_EQ(Row(1), "Price:");
  EXPECT_EQ(Row(2), "");
  EXPECT_EQ(Row(3), "9");
  EXPECT_EQ(device.shown.row, 4);
}

TEST_F(FieldInputTest, InvalidNumberReportIsWrittenAtTheCursor) {
  WriteScreen("Number: ", kInTest);
  device.Type("abc\r");
  EXPECT_EQ(Run([] { ReadNumberLine(kInTest); }), 106);
  EXPECT_EQ(Row(1), "Number: abc");
  // Enter has already moved the cursor to row 2 when the check fails, so the report does not run
  // into the typed text. The pattern leaves the address open; the next test pins it for given
  // places.
  EXPECT_THAT(Row(2), MatchesRegex("Runtime error 106 at [0-9A-F]{4}:[0-9A-F]{4}\\."));
  EXPECT_EQ(device.shown.row, 3);
  EXPECT_EQ(device.shown.column, 1);
}

TEST_F(FieldInputTest, AFailedCheckNamesTheLocationOfItsPlace) {
  struct {
    CheckPlace place;
    const char* report;
  } cases[] = {
      {kEntryNumber, "Runtime error 106 at 7737:000F."},
      {kAskNumber, "Runtime error 106 at 8463:000C."},
      {CheckPlace{0x00AB, 0xC0DE}, "Runtime error 106 at 00AB:C0DE."},
  };
  for (const auto& c : cases) {
    // Each case ends in a stop, so the program and the screen are reset before the next; otherwise
    // its report would not stand on row 2.
    Restart();
    device.Type("x\r");
    EXPECT_EQ(Run([&] { ReadNumberLine(c.place); }), 106);
    EXPECT_EQ(Row(2), c.report);
  }
}

TEST_F(FieldInputTest, TextFieldCutsKeepsBlanksAndTakesEnterAlone) {
  struct {
    const char* typed;
    uint8_t max;
    const char* expected;
  } cases[] = {
      {"abcdefghijklmnopqrstuvwxy\r", 20, "abcdefghijklmnopqrst"},
      {"  word \r", 20, "  word "},
      {"\r", 20, ""},
      {"Москва\r", 255, "Москва"},
  };
  for (const auto& c : cases) {
    device.Type(DecodeText(c.typed));
    std::string text;
    EXPECT_EQ(Run([&] { text = ReadTextLine(c.max, kInTest); }), kReturned);
    EXPECT_EQ(text, DecodeText(c.expected)) << c.typed;
  }
}

TEST_F(FieldInputTest, LineEditorKeeps126CharactersAndEditsThem) {
  // The limit of 126 is the line editor's own, as the fields below allow 255. The last four x's
  // are dropped, and Enter still ends the full line.
  device.Type(std::string(130, 'x') + "\r");
  device.Type("ab");
  // Backspace takes the b, so the line is "ac" until Esc empties it; only "de" is left to return.
  device.Press(kKeyBackspace);
  device.Type("c");
  device.Press(kKeyEsc);
  device.Type("de\r");
  device.PressExtended(75);  // an arrow key types nothing
  device.Type("f\r");
  std::string first, second, third;
  EXPECT_EQ(Run([&] {
              first = ReadTextLine(255, kInTest);
              second = ReadTextLine(255, kInTest);
              third = ReadTextLine(255, kInTest);
            }),
            kReturned);
  EXPECT_EQ(first, std::string(126, 'x'));
  EXPECT_EQ(second, "de");
  EXPECT_EQ(third, "f");
}

TEST_F(FieldInputTest, PromptAtAsksAgainInPlaceUntilAnswered) {
  WriteScreen("\r\n" + std::string(30, 'x'), kInTest);  // what row 2 held before
  // Enter alone is not an answer, but two blanks are: the result is the label with its own blank
  // and the two typed ones after it.
  device.Type("\r  \r");
  std::string text;
  EXPECT_EQ(Run([&] { text = PromptAt(3, 2, "Label: "); }), kReturned);
  EXPECT_EQ(text, "Label:   ");
  // 25 blanks from column 3 on clear what stood there; the rest stays. The
  // empty answer's Enter left nothing on row 3.
  EXPECT_EQ(Row(2), "xxLabel:   " + std::string(16, ' ') + "xxx");
  EXPECT_EQ(Row(3), "");
  EXPECT_EQ(device.shown.row, 3);
  EXPECT_EQ(device.shown.column, 1);
}

TEST_F(FieldInputTest, PromptAtCutsLabelAndAnswerTo255) {
  const std::string label(200, 'L');
  device.Type(std::string(100, 'a') + "\r");
  std::string text;
  EXPECT_EQ(Run([&] { text = PromptAt(1, 1, label); }), kReturned);
  // 200 characters of label leave room for 55 of the 100 typed, and the other 45 are dropped.
  EXPECT_EQ(text, label + std::string(55, 'a'));
}

TEST_F(FieldInputTest, ParseNumberTakesLeadingBlanksOnly) {
  // Trailing blanks make the text invalid here, although ReadNumberLine accepts "  42  abc".
  // Failed cases expect a value of 0 as well as ok being false.
  struct {
    const char* text;
    int32_t value;
    bool ok;
  } cases[] = {{" 12", 12, true}, {"$1f", 31, true}, {"12 ", 0, false},
               {"", 0, false},    {"   ", 0, false}, {"- 1", 0, false}};
  for (const auto& c : cases) {
    ParsedNumber number = ParseNumber(c.text);
    EXPECT_EQ(number.value, c.value) << c.text;
    EXPECT_EQ(number.ok, c.ok) << c.text;
  }
}

TEST(FieldWidthTest, PadsOnTheLeftAndNeverCuts) {
  const struct {
    std::string text;
    int width;
    const char* padded;
  } cases[] = {{"abc", 5, "  abc"},
               {"abc", 2, "abc"},
               {"abc", 0, "abc"},
               {NumberText(7), 3, "  7"},
               {NumberText(65535), 6, " 65535"},
               {NumberText(-2147483647 - 1), 12, " -2147483648"}};
  // The least number is written as a subtraction because 2147483648 does not fit in an int. Its
  // text has 11 characters, so a width of 12 adds one blank.
  for (const auto& c : cases) {
    // AppendPadded adds to what the buffer holds, so each case needs an empty one.
    FixedText<16> padded;
    AppendPadded(padded, c.text, c.width);
    EXPECT_EQ(padded.view(), c.padded);
  }
}

}  // namespace
