#include "console/platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<int> Decode(const std::string& bytes) {
  KeyDecoder decoder;
  std::vector<int> keys;
  for (char c : bytes) DecodeByte(decoder, static_cast<uint8_t>(c), keys);
  DecodeEnd(decoder, keys);
  return keys;
}

struct DecodeCase {
  const char* name;
  std::string bytes;
  std::vector<int> keys;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

const DecodeCase kCases[] = {
    {"ascii", "aZ0 ~", {'a', 'Z', '0', ' ', '~'}},
    {"enter", "\r", {13}},
    {"lf is enter", "\n", {13}},
    {"crlf is one enter", "\r\n\n", {13, 13}},
    {"backspace", "\x7f\x08", {8, 8}},
    {"ctrl-c is break", "\x03", {kKeyBreak}},
    {"other controls", "\t\x1a\x01", {9, 26, 1}},
    {"nul dropped", std::string("\0a", 2), {'a'}},
    {"cyrillic en and te", "НнТт", {141, 173, 146, 226}},
    {"yo", "Ёё", {240, 241}},
    {"box drawing", "╬", {206}},
    {"outside the code page", "€x☺", {'x'}},
    {"broken utf-8", "\xd0x\xbf\xc0\x80y\xe2\x82", {'x', 'y'}},
    {"overlong", "\xe0\x81\x81z", {'z'}},
    {"arrows csi", "\x1b[A\x1b[B\x1b[C\x1b[D", {0, 72, 0, 80, 0, 77, 0, 75}},
    {"arrows ss3", "\x1bOA\x1bOD", {0, 72, 0, 75}},
    {"ctrl and alt arrows", "\x1b[1;5A\x1b[1;3B\x1b[1;2C\x1b[1;7D", {0, 141, 0, 160, 0, 77, 0, 115}},
    {"home end", "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
     {0, 71, 0, 79, 0, 71, 0, 79, 0, 71, 0, 79, 0, 71, 0, 79}},
    {"ins del pgup pgdn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {0, 82, 0, 83, 0, 73, 0, 81}},
    {"ctrl pgup, alt del", "\x1b[5;5~\x1b[3;3~", {0, 132, 0, 163}},
    {"f1-f4 ss3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {0, 59, 0, 60, 0, 61, 0, 62}},
    {"f1-f4 csi", "\x1b[11~\x1b[14~\x1b[1;2P\x1b[1;5S", {0, 59, 0, 62, 0, 84, 0, 97}},
    {"linux console f1-f5", "\x1b[[A\x1b[[E", {0, 59, 0, 63}},
    {"f5-f12", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
     {0, 63, 0, 64, 0, 65, 0, 66, 0, 67, 0, 68, 0, 133, 0, 134}},
    {"modified f11 f12", "\x1b[23;2~\x1b[24;5~\x1b[23;3~", {0, 135, 0, 138, 0, 139}},
    {"shift-tab", "\x1b[Z", {0, 15}},
    {"alt letters and digits", "\x1bq\x1bM\x1b" "1\x1b" "0\x1b-\x1b=", {0, 16, 0, 50, 0, 120, 0, 129, 0, 130, 0, 131}},
    {"alt n is the digit 1", "\x1bn", {0, 49}},
    {"esc then enter", "\x1b\r", {27, 13}},
    {"esc esc", "\x1b\x1b", {27, 27}},
    {"esc then a sign", "\x1b!", {27, '!'}},
    {"unknown csi dropped whole", "\x1b[99~a\x1b[?1049hb\x1b[<0;1;2Mc", {'a', 'b', 'c'}},
    {"unknown ss3 dropped", "\x1bOzd", {'d'}},
    {"broken csi, next key kept", "\x1b[1\x1b[A", {0, 72}},
    {"runaway csi dropped", "\x1b[" + std::string(40, '1') + "~e", {'e'}},
    {"lone esc at the end", "\x1b", {27}},
};

class KeyDecoderTableTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(KeyDecoderTableTest, GivesTheKeyCharacters) {
  EXPECT_EQ(Decode(GetParam().bytes), GetParam().keys) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Sequences, KeyDecoderTableTest, ::testing::ValuesIn(kCases));

TEST(KeyDecoderTest, LoneEscWaitsFiftyMilliseconds) {
  KeyDecoder decoder;
  std::vector<int> keys;
  DecodeByte(decoder, 27, keys);
  DecodeTimePassed(decoder, 49, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(DecoderPending(decoder));
  DecodeTimePassed(decoder, 1, keys);
  EXPECT_EQ(keys, std::vector<int>{27});
  EXPECT_FALSE(DecoderPending(decoder));
  DecodeByte(decoder, 'x', keys);  // a key after the timed-out Esc is its own
  EXPECT_EQ(keys, (std::vector<int>{27, 'x'}));
}

TEST(KeyDecoderTest, UnfinishedSequenceTimesOutToNothing) {
  KeyDecoder decoder;
  std::vector<int> keys;
  for (char c : std::string("\x1b[1;")) DecodeByte(decoder, static_cast<uint8_t>(c), keys);
  DecodeTimePassed(decoder, 50, keys);
  EXPECT_TRUE(keys.empty());
  DecodeByte(decoder, 'A', keys);
  EXPECT_EQ(keys, std::vector<int>{'A'});
}

}  // namespace
