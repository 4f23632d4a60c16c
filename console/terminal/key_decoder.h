// Turns the bytes a terminal sends for keys into the key characters of a PC
// keyboard: single bytes in code page 866, and for an extended key a zero
// followed by its scan code. Pure: bytes and elapsed time in, keys out. A
// typed character comes in the terminal's encoding and is taken whole.
//
// Bytes come in bursts, the bytes that one read of the terminal gave: what a
// terminal sends for one key arrives together, so an Esc with more bytes
// behind it in its burst is Alt with the next key, never an Esc of its own,
// and a line feed is taken as part of the Enter before it only in the same
// burst.
#ifndef VELMORA_CONSOLE_TERMINAL_KEY_DECODER_H_
#define VELMORA_CONSOLE_TERMINAL_KEY_DECODER_H_

#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/key_chars.h"
#include "console/terminal/terminal_encoding.h"

// How long an Esc at the end of a burst waits for the rest of an escape
// sequence, which a terminal may send in pieces.
inline constexpr int kEscapeWaitMs = 50;

struct KeyDecoder {
  const TerminalEncoding* encoding = &kUtf8;  // what typed characters arrive in
  std::string pending;                        // bytes of a sequence or character not yet whole
  int waited_ms = 0;                          // time passed with no byte since `pending` began
  bool alt = false;                           // an Esc came right before `pending` in its burst
  int payload_left = 0;                       // bytes of a mouse report still to come
  bool after_cr = false;  // the last byte of the burst so far was a CR taken as Enter
};

// Feeds one burst; appends the key characters (0..255), break keys and keys
// without character that it completes to `keys`.
void DecodeBurst(KeyDecoder& decoder, std::string_view burst, std::vector<int>& keys);

// Tells the decoder that `ms` milliseconds passed with no byte. An Esc alone
// becomes key 27 once kEscapeWaitMs have passed; an unfinished sequence is
// dropped whole.
void DecodeTimePassed(KeyDecoder& decoder, int ms, std::vector<int>& keys);

// The input has ended: a lone Esc still counts as key 27, anything else
// unfinished is settled as after the wait.
void DecodeEnd(KeyDecoder& decoder, std::vector<int>& keys);

// True while bytes wait for the rest of their key.
bool DecoderPending(const KeyDecoder& decoder);

// The code page 866 text that typing the UTF-8 text `utf8` gives; for plain
// text, without escape sequences or Ctrl-C.
std::string DecodeText(std::string_view utf8);

#endif  // VELMORA_CONSOLE_TERMINAL_KEY_DECODER_H_
