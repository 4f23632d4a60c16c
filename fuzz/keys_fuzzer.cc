// What comes from the terminal and what goes to it. The input is raw
// terminal bytes; bytes F8 to FF stand for pauses of 10 to 80 ms instead
// (F5 to FF never begin a UTF-8 character, so the decoder still meets
// invalid leads through F5 to F7).
//
// The key decoder must give only keys 0..255 and the break key, each zero
// at once followed by a PC scan code, no LF or DEL, and a byte of 128 or
// more only as the code page 866 letter of a UTF-8 character that just
// arrived whole (glibc's iconv is the judge of the code page). A printable
// byte with nothing pending is that key, a lone Esc becomes key 27 after
// the wait, and nothing is pending after the wait or the end of input.
//
// The same bytes go to the screen model, and the screens it makes are
// drawn over one another (screen_checks.h).
#include <iconv.h>

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/platform/key_decoder.h"
#include "console/platform/screen_model.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/screen_checks.h"

namespace {

constexpr uint8_t kFirstPause = 0xF8;
constexpr size_t kMaxPending = 32;

int PauseMs(uint8_t byte) { return (byte - kFirstPause + 1) * 10; }

// The second character of every extended key of the PC keyboard.
std::bitset<256> ScanCodes() {
  struct Range {
    int first, last;
  };
  static const Range kRanges[] = {
      {15, 25},  {30, 38},   {44, 50},   {59, 68},   {71, 73},   {75, 75},   {77, 77},   {79, 83},
      {84, 113}, {115, 141}, {145, 147}, {151, 153}, {155, 155}, {157, 157}, {159, 163},
  };
  std::bitset<256> codes;
  for (const Range& range : kRanges) {
    for (int code = range.first; code <= range.last; ++code) codes.set(static_cast<size_t>(code));
  }
  return codes;
}

// The UTF-8 form of each code page 866 byte from 128 on, by iconv.
std::array<std::string, 256> Cp866Utf8() {
  std::array<std::string, 256> forms;
  iconv_t cd = iconv_open("UTF-8", "CP866");
  Require(cd != reinterpret_cast<iconv_t>(-1), "iconv knows no CP866");
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    char in = static_cast<char>(byte);
    char out[8];
    char* in_at = &in;
    char* out_at = out;
    size_t in_left = 1;
    size_t out_left = sizeof out;
    Require(iconv(cd, &in_at, &in_left, &out_at, &out_left) != static_cast<size_t>(-1),
            "iconv cannot convert a CP866 byte");
    forms[static_cast<size_t>(byte)].assign(out, out_at);
  }
  iconv_close(cd);
  return forms;
}

// The keys one call added, `fed` being every byte given so far.
void CheckNewKeys(const std::vector<int>& keys, size_t from, std::string_view fed) {
  static const std::bitset<256> kScanCodes = ScanCodes();
  static const std::array<std::string, 256> kUtf8 = Cp866Utf8();
  for (size_t i = from; i < keys.size(); ++i) {
    int key = keys[i];
    Require((key >= 0 && key <= 255) || key == kKeyBreak, "a key outside 0..255 and the break key");
    Require(key != '\n' && key != 127, "LF or DEL came out as a key");
    if (key == 0) {
      Require(i + 1 < keys.size(), "a zero without its scan code");
      Require(kScanCodes.test(static_cast<size_t>(keys[++i])),
              "a zero followed by no PC scan code");
    } else if (key >= 0x80 && key <= 0xFF) {
      const std::string& form = kUtf8[static_cast<size_t>(key)];
      Require(fed.size() >= form.size() && fed.substr(fed.size() - form.size()) == form,
              "a code page 866 byte that no UTF-8 character just gave");
    }
  }
}

void CheckDecoder(std::string_view input) {
  KeyDecoder decoder;
  std::vector<int> keys;
  std::string fed;
  for (char c : input) {
    uint8_t byte = static_cast<uint8_t>(c);
    size_t from = keys.size();
    if (byte >= kFirstPause) {
      int ms = PauseMs(byte);
      bool lone_esc = decoder.pending == "\x1b";
      bool wait_over = decoder.waited_ms + ms >= kEscapeWaitMs;
      DecodeTimePassed(decoder, ms, keys);
      if (wait_over) Require(!DecoderPending(decoder), "something is pending after the wait");
      if (lone_esc && wait_over) {
        Require(keys.size() == from + 1 && keys.back() == 27,
                "a lone Esc is not key 27 after the wait");
      }
      CheckNewKeys(keys, from, "");
    } else {
      bool idle = !DecoderPending(decoder);
      fed += c;
      DecodeByte(decoder, byte, keys);
      if (idle && byte >= 0x20 && byte <= 0x7E) {
        Require(keys.size() == from + 1 && keys.back() == byte,
                "a printable byte is not its own key");
      }
      if (idle && byte == 3) {
        Require(keys.size() == from + 1 && keys.back() == kKeyBreak, "Ctrl-C is not the break key");
      }
      CheckNewKeys(keys, from, fed);
    }
    Require(decoder.pending.size() <= kMaxPending, "the pending bytes grow without bound");
  }
  size_t from = keys.size();
  DecodeEnd(decoder, keys);
  CheckNewKeys(keys, from, "");
  Require(!DecoderPending(decoder), "something is pending after the end of input");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  CheckDecoder(input);
  ScreenModel screen;
  ScreenModel halfway;
  CheckScreenModel(input, screen, halfway);
  // Halfway to the end, to a screen full of the input, and back to halfway,
  // where rows get shorter and their old tails must be erased.
  TerminalPicture front{halfway, size > 0 && (data[0] & 1) != 0};
  CheckDrawing(front, screen);
  if (size > 0) CheckDrawing(front, ScreenOfInput(input));
  CheckDrawing(front, halfway);
  return 0;
}
