// What comes from the terminal and what goes to it. The input is raw
// terminal bytes in bursts, as reads of the terminal give them: bytes F8
// to FF end a burst and stand for a pause of 0 to 70 ms (F5 to FF never
// begin a UTF-8 character, so the decoder still meets invalid leads through
// F5 to F7).
//
// The key decoder must give only keys 0..255, the break key and keys
// without character, each zero at once followed by a PC scan code, no LF or
// DEL, and a byte of 128 or more only as the code page 866 letter of a
// UTF-8 character that arrived whole (glibc's iconv is the judge of the
// code page). A burst that begins with a printable byte when nothing is
// pending gives that key first. An Esc never comes out as a lone Esc when
// more bytes arrived with it: key 27 comes from a burst only as its first
// key, for an Esc left alone by the burst before, or from the wait. Every
// CSI and SS3 sequence is taken to its final byte by the ECMA-48 grammar:
// pending while it is unfinished and settled by its final byte. A lone Esc
// becomes key 27 after the wait, and nothing is pending after the wait or
// the end of input.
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

#include "console/terminal/key_chars.h"
#include "console/terminal/key_decoder.h"
#include "console/terminal/screen_model.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/screen_checks.h"

namespace {

constexpr uint8_t kFirstPause = 0xF8;
constexpr size_t kMaxPending = 32;

int PauseMs(uint8_t byte) { return (byte - kFirstPause) * 10; }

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

// The keys one call added. Each code page 866 letter must be the UTF-8
// form of the next letter in `fed`, the bytes given so far, from `letters_at`
// on, which moves past it.
void CheckNewKeys(const std::vector<int>& keys, size_t from, std::string_view fed,
                  size_t& letters_at) {
  static const std::bitset<256> kScanCodes = ScanCodes();
  static const std::array<std::string, 256> kUtf8 = Cp866Utf8();
  for (size_t i = from; i < keys.size(); ++i) {
    int key = keys[i];
    Require((key >= 0 && key <= 255) || key == kKeyBreak || key == kKeyWithoutChar,
            "a key outside 0..255, the break key and keys without character");
    Require(key != '\n' && key != 127, "LF or DEL came out as a key");
    if (key == 0) {
      Require(i + 1 < keys.size(), "a zero without its scan code");
      Require(kScanCodes.test(static_cast<size_t>(keys[++i])),
              "a zero followed by no PC scan code");
    } else if (key >= 0x80 && key <= 0xFF) {
      size_t at = fed.find(kUtf8[static_cast<size_t>(key)], letters_at);
      Require(at != std::string_view::npos, "a code page 866 byte that no UTF-8 character gave");
      letters_at = at + kUtf8[static_cast<size_t>(key)].size();
    }
  }
}

// Where the ECMA-48 grammar stands in the bytes, read apart from the
// decoder: in a CSI or SS3 sequence, or past its final byte.
struct Grammar {
  enum { kOutside, kEsc, kCsi, kSs3, kMousePayload } state = kOutside;
  size_t length = 0;     // bytes of the sequence so far, Esc included
  char last = 0;         // its last byte
  int payload_left = 0;  // of a mouse report
  bool just_ended = false;
};

bool InSequence(const Grammar& grammar) {
  return grammar.state == Grammar::kCsi || grammar.state == Grammar::kSs3 ||
         grammar.state == Grammar::kMousePayload;
}

void GrammarStep(Grammar& grammar, uint8_t byte) {
  grammar.just_ended = false;
  switch (grammar.state) {
    case Grammar::kMousePayload:
      if (--grammar.payload_left == 0) {
        grammar.state = Grammar::kOutside;
        grammar.just_ended = true;
      }
      return;
    case Grammar::kEsc:
      if (byte == '[' || byte == 'O') {
        grammar.state = byte == '[' ? Grammar::kCsi : Grammar::kSs3;
        grammar.length = 2;
        grammar.last = static_cast<char>(byte);
        return;
      }
      break;
    case Grammar::kCsi:
    case Grammar::kSs3: {
      bool csi = grammar.state == Grammar::kCsi;
      bool first = grammar.length == 2;
      if (csi && first && byte == 'M') {
        grammar.state = Grammar::kMousePayload;
        grammar.payload_left = 3;
        return;
      }
      // The Linux console's "CSI [ A" and rxvt's "CSI 7 $".
      bool ends = (byte >= 0x40 && byte <= 0x7E && !(csi && first && byte == '[')) ||
                  (csi && byte == '$' && grammar.last >= 0x30 && grammar.last <= 0x3F);
      if (ends) {
        grammar.state = Grammar::kOutside;
        grammar.just_ended = true;
        return;
      }
      if ((byte >= 0x20 && byte <= 0x3F) || (csi && first && byte == '[')) {
        ++grammar.length;
        grammar.last = static_cast<char>(byte);
        return;
      }
      break;  // broken off: the byte stands on its own
    }
    case Grammar::kOutside: break;
  }
  grammar.state = byte == 0x1b ? Grammar::kEsc : Grammar::kOutside;
}

void CheckDecoder(std::string_view input) {
  KeyDecoder decoder;
  Grammar grammar;
  std::vector<int> keys;
  std::string fed;
  size_t letters_at = 0;
  size_t start = 0;
  while (start <= input.size()) {
    size_t end = start;
    while (end < input.size() && static_cast<uint8_t>(input[end]) < kFirstPause) ++end;
    std::string_view burst = input.substr(start, end - start);
    size_t from = keys.size();
    bool idle = !DecoderPending(decoder);
    bool lone_esc_before = decoder.pending == "\x1b" && !decoder.alt;
    fed += burst;
    DecodeBurst(decoder, burst, keys);
    CheckNewKeys(keys, from, fed, letters_at);
    if (idle && !burst.empty() && burst[0] >= 0x20 && burst[0] <= 0x7E) {
      Require(keys.size() > from && keys[from] == burst[0], "a printable byte is not its own key");
    }
    if (idle && !burst.empty() && burst[0] == 3) {
      Require(keys.size() > from && keys[from] == kKeyBreak, "Ctrl-C is not the break key");
    }
    for (size_t i = from; i < keys.size(); ++i) {
      if (keys[i] == kKeyEsc) {  // no scan code is 27
        Require(i == from && lone_esc_before, "an Esc with more bytes in its burst came out alone");
      }
    }
    for (char c : burst) GrammarStep(grammar, static_cast<uint8_t>(c));
    if (grammar.just_ended) {
      Require(!DecoderPending(decoder), "a sequence is still pending after its final byte");
    } else if (InSequence(grammar)) {
      Require(DecoderPending(decoder), "a sequence was dropped before its final byte");
    }
    Require(decoder.pending.size() <= kMaxPending, "the pending bytes grow without bound");
    if (end == input.size()) break;

    int ms = PauseMs(static_cast<uint8_t>(input[end]));
    from = keys.size();
    bool lone_esc = decoder.pending == "\x1b" && !decoder.alt;
    bool wait_over = decoder.waited_ms + ms >= kEscapeWaitMs;
    DecodeTimePassed(decoder, ms, keys);
    if (wait_over) Require(!DecoderPending(decoder), "something is pending after the wait");
    if (lone_esc && wait_over) {
      Require(keys.size() == from + 1 && keys.back() == kKeyEsc,
              "a lone Esc is not key 27 after the wait");
    }
    if (!DecoderPending(decoder)) grammar = Grammar();
    CheckNewKeys(keys, from, fed, letters_at);
    start = end + 1;
  }
  size_t from = keys.size();
  DecodeEnd(decoder, keys);
  CheckNewKeys(keys, from, fed, letters_at);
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
  // where rows get shorter and their old tails must be erased; from a
  // terminal whose picture is known or not, as the first byte says.
  uint8_t first = size > 0 ? data[0] : 0;
  TerminalPicture front{halfway, (first & 1) != 0};
  CheckDrawing(front, screen);
  if (size > 0) CheckDrawing(front, ScreenOfInput(input));
  CheckDrawing(front, halfway);
  return 0;
}
