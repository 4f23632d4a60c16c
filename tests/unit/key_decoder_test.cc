#include "console/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/terminal/key_chars.h"
#include "tests/unit/case_name.h"

namespace {

using Keys = std::vector<int>;

// A key pressed that gives no character, short for the tables.
constexpr int kNoChar = kKeyWithoutChar;

// One burst: bytes that one read of the terminal gave.
void Feed(KeyDecoder& decoder, const std::string& bytes, Keys& keys) {
  // Where one call ends is part of the input: CR LF in one burst is one Enter, but the same two
  // bytes in two bursts are two. Keys are appended, so a vector used for several bursts gathers
  // them all.
  DecodeBurst(decoder, bytes, keys);
}

struct DecodeCase {
  const char* name;
  // A std::string rather than a char pointer, so that a row can hold a NUL byte by giving its
  // length, as the row with "\0a\0" and length 3 does.
  std::string bytes;
  Keys keys;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.bytes); }

// Whole keys: each is delivered as soon as its last byte arrives, with no
// wait and no end of input needed.
class CompleteInputTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(CompleteInputTest, GivesTheKeysAtOnce) {
  KeyDecoder decoder;
  Keys keys;
  Feed(decoder, GetParam().bytes, keys);
  EXPECT_EQ(keys, GetParam().keys);
  EXPECT_FALSE(DecoderPending(decoder));
}

const DecodeCase kTextCases[] = {
    {"ascii", "aZ0 ~", {'a', 'Z', '0', ' ', '~'}},
    {"cr", "\r", {kKeyEnter}},
    {"lf", "\n", {kKeyEnter}},
    {"crlf is one enter", "a\r\nb", {'a', kKeyEnter, 'b'}},
    {"only the lf right after cr goes",
     "\r\n\n\r\r\n",
     {kKeyEnter, kKeyEnter, kKeyEnter, kKeyEnter}},
    {"lf then cr are two", "\n\r", {kKeyEnter, kKeyEnter}},
    {"backspace and delete", "\x7f\x08", {kKeyBackspace, kKeyBackspace}},
    {"ctrl-c is break", "\x03", {kKeyBreak}},
    {"other controls", "\t\x1a\x01\x1f", {9, 26, 1, 31}},
    {"nul is a key without character", std::string("\0a\0", 3), {kNoChar, 'a', kNoChar}},
    {"cyrillic en and te",
     "НнТт",
     {kKeyCyrillicCapitalEn, kKeyCyrillicSmallEn, kKeyCyrillicCapitalTe, kKeyCyrillicSmallTe}},
    {"yo", "Ёё", {240, 241}},
    {"graphics and signs", "░╬№\u00a0", {176, 206, 252, 255}},
    {"outside the code page", "€xä☺😀", {kNoChar, 'x', kNoChar, kNoChar, kNoChar}},
    {"lone continuation", "\x80\xbfx", {kNoChar, kNoChar, 'x'}},
    {"invalid leads and 8-bit meta bytes",
     "\xc0\xc1\xf5\xffx",
     {kNoChar, kNoChar, kNoChar, kNoChar, 'x'}},
    {"truncated by ascii", "\xd0x\xe2\x82y", {kNoChar, 'x', kNoChar, 'y'}},
    {"truncated by a lead", "\xd0\xd0\x9d", {kNoChar, kKeyCyrillicCapitalEn}},
    {"truncated by esc", "\xd0\x1b[A", {kNoChar, 0, 72}},
    {"overlong",
     "\xc0\x80\xe0\x90\x90\xf0\x80\x90\x90z",
     {kNoChar, kNoChar, kNoChar, kNoChar, 'z'}},
    {"surrogate", "\xed\xa0\x80z", {kNoChar, 'z'}},
};
INSTANTIATE_TEST_SUITE_P(Text, CompleteInputTest, ::testing::ValuesIn(kTextCases), NamedByCase());

const DecodeCase kExtendedCases[] = {
    {"arrows csi", "\x1b[A\x1b[B\x1b[C\x1b[D", {0, 72, 0, 80, 0, 77, 0, 75}},
    {"arrows ss3", "\x1bOA\x1bOB\x1bOC\x1bOD", {0, 72, 0, 80, 0, 77, 0, 75}},
    {"home end",
     "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
     {0, 71, 0, 79, 0, 71, 0, 79, 0, 71, 0, 79, 0, 71, 0, 79}},
    {"ins del pgup pgdn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {0, 82, 0, 83, 0, 73, 0, 81}},
    {"shift arrows are plain",
     "\x1b[1;2A\x1b[1;2B\x1b[1;2C\x1b[1;2D",
     {0, 72, 0, 80, 0, 77, 0, 75}},
    {"ctrl arrows", "\x1b[1;5A\x1b[1;5B\x1b[1;5C\x1b[1;5D", {0, 141, 0, 145, 0, 116, 0, 115}},
    {"alt arrows", "\x1b[1;3A\x1b[1;3B\x1b[1;3C\x1b[1;3D", {0, 152, 0, 160, 0, 157, 0, 155}},
    {"shift home end are plain", "\x1b[1;2H\x1b[4;2~", {0, 71, 0, 79}},
    {"ctrl home end", "\x1b[1;5H\x1b[1;5F\x1b[1;5~\x1b[8;5~", {0, 119, 0, 117, 0, 119, 0, 117}},
    {"alt home end", "\x1b[1;3H\x1b[1;3F", {0, 151, 0, 159}},
    {"modified pgup pgdn",
     "\x1b[5;2~\x1b[5;5~\x1b[6;5~\x1b[5;3~\x1b[6;3~",
     {0, 73, 0, 132, 0, 118, 0, 153, 0, 161}},
    {"modified ins del",
     "\x1b[2;2~\x1b[2;5~\x1b[3;5~\x1b[2;3~\x1b[3;3~",
     {0, 82, 0, 146, 0, 147, 0, 162, 0, 163}},
    {"explicit no modifier", "\x1b[1;1A\x1b[3;1~", {0, 72, 0, 83}},
    {"ctrl beats alt beats shift",
     "\x1b[1;6A\x1b[1;7A\x1b[1;8A\x1b[1;4A\x1b[1;4P",
     {0, 141, 0, 141, 0, 141, 0, 152, 0, 104}},
    {"f1-f4 ss3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {0, 59, 0, 60, 0, 61, 0, 62}},
    {"f1-f4 csi tilde", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {0, 59, 0, 60, 0, 61, 0, 62}},
    {"f1-f4 csi with modifier",
     "\x1b[1;2P\x1b[1;2Q\x1b[1;5R\x1b[1;3S",
     {0, 84, 0, 85, 0, 96, 0, 107}},
    {"f1-f4 tilde with modifier", "\x1b[11;5~\x1b[14;3~", {0, 94, 0, 107}},
    {"linux console f1-f5",
     "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
     {0, 59, 0, 60, 0, 61, 0, 62, 0, 63}},
    {"f5-f12",
     "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
     {0, 63, 0, 64, 0, 65, 0, 66, 0, 67, 0, 68, 0, 133, 0, 134}},
    {"modified f5-f10", "\x1b[15;2~\x1b[17;3~\x1b[21;5~\x1b[20;2~", {0, 88, 0, 109, 0, 103, 0, 92}},
    {"modified f11 f12",
     "\x1b[23;2~\x1b[24;2~\x1b[23;5~\x1b[24;5~\x1b[23;3~\x1b[24;3~",
     {0, 135, 0, 136, 0, 137, 0, 138, 0, 139, 0, 140}},
    {"shift-tab", "\x1b[Z", {0, 15}},
    {"rxvt modified keys end in $ ^ @",
     "\x1b[7$\x1b[2^\x1b[11^\x1b[3@\x1b[24$",
     {0, 71, 0, 146, 0, 94, 0, 147, 0, 136}},
    {"rxvt shift arrows are plain", "\x1b[a\x1b[b\x1b[c\x1b[d", {0, 72, 0, 80, 0, 77, 0, 75}},
    {"rxvt ctrl arrows", "\x1bOa\x1bOb\x1bOc\x1bOd", {0, 141, 0, 145, 0, 116, 0, 115}},
    {"esc before a key is alt",
     "\x1b\x1b[A\x1b\x1b[11~\x1b\x1bOP\x1b\x1b[5;5~",
     {0, 152, 0, 104, 0, 104, 0, 132}},
};
INSTANTIATE_TEST_SUITE_P(ExtendedKeys, CompleteInputTest, ::testing::ValuesIn(kExtendedCases),
                         NamedByCase());

// The application keypad, as a terminal sends it in keypad application
// mode: the keys are what their caps say.
const DecodeCase kKeypadCases[] = {
    {"digits",
     "\x1bOp\x1bOq\x1bOr\x1bOs\x1bOt\x1bOu\x1bOv\x1bOw\x1bOx\x1bOy",
     {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}},
    {"enter", "\x1bOM", {kKeyEnter}},
    {"signs", "\x1bOj\x1bOk\x1bOl\x1bOm\x1bOn\x1bOo\x1bOX", {'*', '+', ',', '-', '.', '/', '='}},
    {"alt with a keypad key", "\x1b\x1bOq\x1b\x1bOM", {0, 120, kNoChar}},
};
INSTANTIATE_TEST_SUITE_P(Keypad, CompleteInputTest, ::testing::ValuesIn(kKeypadCases),
                         NamedByCase());

// Esc with the next byte in the same burst is Alt held with that key: the
// key's Alt code, or a key without character where it has none.
const DecodeCase kAltCases[] = {
    {"alt upper case letters", "\x1bQ\x1bM\x1bX", {0, 16, 0, 50, 0, 45}},
    {"alt+enter", "\x1b\r", {kNoChar}},
    {"alt+enter sent as cr lf", "\x1b\r\n", {kNoChar}},
    {"alt with signs", "\x1b!\x1b~\x1b \x1b.\x1b]", {kNoChar, kNoChar, kNoChar, kNoChar, kNoChar}},
    {"alt with tab and backspace", "\x1b\t\x1b\x7f\x1b\x08", {kNoChar, kNoChar, kNoChar}},
    {"alt does not stop the break key", "\x1b\x03", {kKeyBreak}},
    {"alt with a cyrillic letter", "\x1bН\x1bт", {kNoChar, kNoChar}},
    {"alt with an 8-bit byte", "\x1b\xff", {kNoChar}},
    {"the key after alt+backspace is its own",
     "\x1b\x7f"
     "a\r",
     {kNoChar, 'a', kKeyEnter}},
    {"alt+esc", "\x1b\x1bx", {kNoChar, 'x'}},
};
INSTANTIATE_TEST_SUITE_P(Alt, CompleteInputTest, ::testing::ValuesIn(kAltCases), NamedByCase());

// Reports that are not key presses give nothing; every other whole sequence
// is a key, with a character or without one. A sequence ends at its final
// byte, so the keys after it are keys.
const DecodeCase kSequenceCases[] = {
    {"focus in and out", "\x1b[I\x1b[Oa", {'a'}},
    {"bracketed paste frame", "\x1b[200~xy\x1b[201~", {'x', 'y'}},
    {"x10 mouse report with any three bytes",
     "\x1b[M\x03\x1b\ra\x1b[M !!b\x1b[M\xff\xc3\xa9"
     "c" +
         std::string("\x1b[M\0\n\x7f"
                     "d",
                     7),
     {'a', 'b', 'c', 'd'}},
    {"sgr mouse", "\x1b[<0;10;5Ma\x1b[<0;10;5mb", {'a', 'b'}},
    {"unknown function keys",
     "\x1b[25~a\x1b[1;5Eb\x1bOEc",
     {kNoChar, 'a', kNoChar, 'b', kNoChar, 'c'}},
    {"intermediate bytes",
     "\x1b[1 qa\x1b[1!~b\x1bO Pc",
     {kNoChar, 'a', kNoChar, 'b', kNoChar, 'c'}},
    {"a parameter after an intermediate byte", "\x1b[1 1~a", {kNoChar, 'a'}},
};
INSTANTIATE_TEST_SUITE_P(Sequences, CompleteInputTest, ::testing::ValuesIn(kSequenceCases),
                         NamedByCase());

const DecodeCase kBrokenCases[] = {
    {"unknown number", "\x1b[99~a\x1b[16~b\x1b[0~c", {kNoChar, 'a', kNoChar, 'b', kNoChar, 'c'}},
    {"private and mouse reports", "\x1b[?1049ha\x1b[<0;1;2Mb\x1b[>1c", {'a', 'b'}},
    {"unknown final", "\x1b[1;5Xa\x1b[1Zb\x1b[[Fc", {kNoChar, 'a', kNoChar, 'b', kNoChar, 'c'}},
    {"letter final after a number other than 1",
     "\x1b[2;5Aa\x1b[;5Ab",
     {kNoChar, 'a', kNoChar, 'b'}},
    {"three parameters", "\x1b[1;2;3Aa", {kNoChar, 'a'}},
    {"intermediate byte", "\x1b[ Aa\x1b[1 ~b", {kNoChar, 'a', kNoChar, 'b'}},
    {"bracket is a final byte but after esc [", "\x1b[1[a\x1bO[b", {kNoChar, 'a', kNoChar, 'b'}},
    {"unknown ss3", "\x1bOza\x1bO~b", {kNoChar, 'a', kNoChar, 'b'}},
    {"ss3 with parameters", "\x1bO2Pa\x1bO1;5Ab", {kNoChar, 'a', kNoChar, 'b'}},
    {"broken by esc", "\x1b[1\x1b[A", {0, 72}},
    {"broken by enter", "\x1b[1;\r\x1bO\r", {kKeyEnter, kKeyEnter}},
    {"broken by break", "\x1b[\x03", {kKeyBreak}},
    {"broken by utf-8", "\x1b[1Н", {kKeyCyrillicCapitalEn}},
    {"runaway",
     "\x1b[" + std::string(40, '0') + "5~a\x1b[" + std::string(40, '0') + "1;5Ab",
     {'a', 'b'}},
};
INSTANTIATE_TEST_SUITE_P(Broken, CompleteInputTest, ::testing::ValuesIn(kBrokenCases),
                         NamedByCase());

// Scan codes run on along a keyboard row, so a key's code is the first one plus its place: "e" is
// third in its row, 16 + 2 = 18, and "=" is twelfth in the last, 120 + 11 = 131.
TEST(AltKeyTest, LettersDigitsAndSignsGiveTheirScanCodes) {
  struct {
    const char* bytes;
    int first_scan_code;
  } rows[] = {{"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}, {"1234567890-=", 120}};
  for (const auto& row : rows) {
    for (int i = 0; row.bytes[i] != '\0'; ++i) {
      KeyDecoder decoder;
      Keys keys;
      // Esc and the key go in one burst. In two bursts a letter would still be Alt, but a sign
      // such as "!" would come after a plain Esc.
      Feed(decoder, std::string("\x1b") + row.bytes[i], keys);
      EXPECT_EQ(keys, (Keys{0, row.first_scan_code + i})) << "Alt+" << row.bytes[i];
    }
  }
}

// Input that stops short: the end of input and a wait of kEscapeWaitMs
// settle it the same way, and the decoder is then ready for the next key.
class UnfinishedInputTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(UnfinishedInputTest, EndSettlesIt) {
  KeyDecoder decoder;
  Keys keys;
  Feed(decoder, GetParam().bytes, keys);
  EXPECT_TRUE(DecoderPending(decoder));
  DecodeEnd(decoder, keys);
  EXPECT_EQ(keys, GetParam().keys);
  EXPECT_FALSE(DecoderPending(decoder));
}

TEST_P(UnfinishedInputTest, WaitSettlesItAndTheNextKeyIsItsOwn) {
  KeyDecoder decoder;
  Keys keys;
  Feed(decoder, GetParam().bytes, keys);
  DecodeTimePassed(decoder, kEscapeWaitMs, keys);
  EXPECT_EQ(keys, GetParam().keys);
  EXPECT_FALSE(DecoderPending(decoder));
  keys.clear();
  Feed(decoder, "A", keys);
  EXPECT_EQ(keys, Keys{'A'});
}

const DecodeCase kUnfinishedCases[] = {
    {"lone esc", "\x1b", {kKeyEsc}},
    {"esc after a key", "a\x1b", {'a', kKeyEsc}},
    {"esc O is alt+o", "\x1bO", {0, 24}},
    {"esc [ is alt+[, with no character", "\x1b[", {kNoChar}},
    {"esc esc is alt+esc", "\x1b\x1b", {kNoChar}},
    {"half a csi", "\x1b[1;", {}},
    {"half a linux f key", "\x1b[[", {}},
    {"half an ss3 with parameters", "\x1bO1", {}},
    {"runaway", "\x1b[" + std::string(40, '1'), {}},
    {"half a mouse report", "\x1b[M!!", {}},
    {"half a utf-8 character, or an 8-bit meta byte", "\xd0", {kNoChar}},
    {"two thirds of one", "\xe2\x82", {kNoChar}},
    {"alt with half a cyrillic letter", "\x1b\xd0", {kNoChar}},
};
INSTANTIATE_TEST_SUITE_P(Sequences, UnfinishedInputTest, ::testing::ValuesIn(kUnfinishedCases),
                         NamedByCase());

// Time adds up over calls: 20 and kEscapeWaitMs - 21 make one less than the wait, and the last 1
// completes it. The steps need a wait of at least 21, or the second would be negative.
TEST(EscWaitTest, EscIsAKeyOnlyAfterTheWholeWait) {
  KeyDecoder decoder;
  Keys keys;
  DecodeTimePassed(decoder, kEscapeWaitMs - 1, keys);  // idle time is no part of the wait
  Feed(decoder, "\x1b", keys);
  DecodeTimePassed(decoder, 20, keys);
  DecodeTimePassed(decoder, kEscapeWaitMs - 21, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(DecoderPending(decoder));
  DecodeTimePassed(decoder, 1, keys);
  EXPECT_EQ(keys, Keys{kKeyEsc});
}

// One unit before the wait runs out the Esc is still open, so a later burst can complete it as
// Alt+X, an arrow or F1.
TEST(EscWaitTest, BytesWithinTheWaitStillFormAKey) {
  struct {
    const char* bytes_after_wait;
    Keys keys;
  } cases[] = {{"x", {0, 45}}, {"[A", {0, 72}}, {"OP", {0, 59}}};
  for (const auto& c : cases) {
    KeyDecoder decoder;
    Keys keys;
    Feed(decoder, "\x1b", keys);
    DecodeTimePassed(decoder, kEscapeWaitMs - 1, keys);
    Feed(decoder, c.bytes_after_wait, keys);
    EXPECT_EQ(keys, c.keys) << c.bytes_after_wait;
  }
}

// Unlike in DecodeCase, the borders between the strings are under test: each string goes to the
// decoder as a burst of its own.
struct BurstsCase {
  const char* name;
  std::vector<std::string> bursts;
  Keys keys;
};

void PrintTo(const BurstsCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.bursts); }

// Input in several bursts, all within the Esc wait: a terminal may send a
// sequence in pieces, while keys typed one after the other come in bursts
// of their own.
class BurstsTest : public ::testing::TestWithParam<BurstsCase> {};

TEST_P(BurstsTest, GivesTheKeys) {
  KeyDecoder decoder;
  Keys keys;
  for (const std::string& burst : GetParam().bursts) {
    Feed(decoder, burst, keys);
    DecodeTimePassed(decoder, 1, keys);
  }
  EXPECT_EQ(keys, GetParam().keys);
  EXPECT_FALSE(DecoderPending(decoder));
}

const BurstsCase kBurstsCases[] = {
    {"esc, then enter", {"\x1b", "\r"}, {kKeyEsc, kKeyEnter}},
    {"esc, then signs and controls",
     {"\x1b", "!", "\x1b", "\t", "\x1b", "\x7f"},
     {kKeyEsc, '!', kKeyEsc, 9, kKeyEsc, kKeyBackspace}},
    {"esc, then a cyrillic letter", {"\x1b", "Н"}, {kKeyEsc, kKeyCyrillicCapitalEn}},
    {"esc, then an arrow", {"\x1b", "\x1b[A"}, {kKeyEsc, 0, 72}},
    {"esc, then the break key", {"\x1b", "\x03"}, {kKeyEsc, kKeyBreak}},
    {"a sequence in pieces", {"\x1b", "[", "1;5", "A"}, {0, 141}},
    {"alt+letter in pieces", {"\x1b", "x"}, {0, 45}},
    {"alt with a sequence in pieces", {"\x1b\x1b", "[A"}, {0, 152}},
    {"a keypad key in pieces", {"\x1bO", "q"}, {'1'}},
    {"a mouse report in pieces", {"\x1b[M", " !", "\"x"}, {'x'}},
    {"a utf-8 character in pieces", {"\xd0", "\x9d"}, {kKeyCyrillicCapitalEn}},
    {"lf in a later burst is a key", {"\r", "\n"}, {kKeyEnter, kKeyEnter}},
    {"cr lf, then lf alone", {"a\r\n", "\n"}, {'a', kKeyEnter, kKeyEnter}},
    {"alt+enter, then lf alone", {"\x1b\r", "\n"}, {kNoChar, kKeyEnter}},
};
INSTANTIATE_TEST_SUITE_P(Pieces, BurstsTest, ::testing::ValuesIn(kBurstsCases), NamedByCase());

TEST(DecodeTextTest, GivesOnlyCharacters) {
  EXPECT_EQ(DecodeText("Омск €!"), "\x8e\xac\xe1\xaa !");
}

}  // namespace
