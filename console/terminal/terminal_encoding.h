// What the terminal speaks. The screen's cells and the keys the program
// reads are bytes of code page 866 (cp866.h), the screen's own table; the
// terminal sends typed characters and shows glyphs in an encoding of its
// own. This is that encoding: how the bytes of a typed character make one
// character, and the bytes that draw one, whose count is what the drawing
// saves on. UTF-8 is the one there is.
#ifndef VELMORA_CONSOLE_TERMINAL_TERMINAL_ENCODING_H_
#define VELMORA_CONSOLE_TERMINAL_TERMINAL_ENCODING_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The bytes that draw the glyph of each screen cell byte, and their count.
// Every encoding draws the printable ASCII bytes 32..126 as themselves,
// which the drawing counts on to send a run of them as it stands.
struct CellGlyphs {
  std::array<std::array<char, 4>, 256> bytes;
  std::array<uint8_t, 256> sizes;
};

struct TerminalEncoding {
  // Typed: how many bytes the character that the byte `lead` (128 or more)
  // begins has, 0 for a byte that begins none (bytes below 128 are ASCII);
  // and whether `byte` may follow the first byte of a character.
  size_t (*length_of)(uint8_t lead);
  bool (*continues)(uint8_t byte);
  // The character that `bytes`, of the length `length_of` gave, make; or
  // kNoCharacter for a form that makes none.
  char32_t (*decode)(std::string_view bytes);
  // Drawn: appends the bytes of `ch` to `out` and gives how many they are.
  size_t (*append)(std::string& out, char32_t ch);
  // The glyphs of the cells, made with the encoding when the program is
  // built.
  const CellGlyphs* cells;
};

inline constexpr char32_t kNoCharacter = 0xFFFFFFFF;

extern const TerminalEncoding kUtf8;

#endif  // VELMORA_CONSOLE_TERMINAL_TERMINAL_ENCODING_H_
