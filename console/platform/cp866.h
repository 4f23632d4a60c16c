// Code page 866: the byte set of the screen, the keyboard and the ticket log,
// and the glyphs its bytes show. How a glyph travels to the terminal and a
// typed character from it is the terminal's encoding (terminal_encoding.h).
#ifndef VELMORA_CONSOLE_PLATFORM_CP866_H_
#define VELMORA_CONSOLE_PLATFORM_CP866_H_

#include <cstdint>

// The glyph that a DOS screen shows for a cell holding `byte`: ASCII for
// 32..126, the DOS pictures for 1..31 and 127, a blank for 0, and the code
// page's letters and box drawing for 128..255.
char32_t Cp866Glyph(uint8_t byte);

// The code page 866 byte of a typed character: ASCII 32..126 as itself, and
// the letters, graphics and signs of bytes 128..255. -1 for anything else,
// control characters and the DOS pictures of 1..31 and 127 included, since
// those are shown but never typed.
int Cp866FromUnicode(char32_t ch);

#endif  // VELMORA_CONSOLE_PLATFORM_CP866_H_
