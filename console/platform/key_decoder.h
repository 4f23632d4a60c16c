// Turns the bytes a terminal sends for keys into the key characters of a PC
// keyboard: single bytes in code page 866, and for an extended key a zero
// followed by its scan code. Pure: bytes and elapsed time in, keys out.
#ifndef VELMORA_CONSOLE_PLATFORM_KEY_DECODER_H_
#define VELMORA_CONSOLE_PLATFORM_KEY_DECODER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Ctrl-C, the break key. It is no character: it ends the program.
inline constexpr int kKeyBreak = 256;

// How long an Esc waits for the rest of an escape sequence.
inline constexpr int kEscapeWaitMs = 50;

struct KeyDecoder {
  std::string pending;    // bytes of a sequence or UTF-8 character not yet whole
  int waited_ms = 0;      // time passed with no byte since `pending` began
  bool after_cr = false;  // the last byte was CR, so an LF right after it is dropped
};

// Feeds one byte from the terminal; appends the key characters (0..255, or
// kKeyBreak) that it completes to `keys`.
void DecodeByte(KeyDecoder& decoder, uint8_t byte, std::vector<int>& keys);

// Tells the decoder that `ms` milliseconds passed with no byte. An Esc alone
// becomes key 27 once kEscapeWaitMs have passed; an unfinished sequence is
// dropped whole.
void DecodeTimePassed(KeyDecoder& decoder, int ms, std::vector<int>& keys);

// The input has ended: a lone Esc still counts as key 27, anything else
// unfinished is dropped.
void DecodeEnd(KeyDecoder& decoder, std::vector<int>& keys);

// True while bytes wait for the rest of their key.
bool DecoderPending(const KeyDecoder& decoder);

// The code page 866 text that typing the UTF-8 text `utf8` gives; for plain
// text, without escape sequences or Ctrl-C.
std::string DecodeText(std::string_view utf8);

#endif  // VELMORA_CONSOLE_PLATFORM_KEY_DECODER_H_
