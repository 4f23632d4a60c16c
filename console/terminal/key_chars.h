// The key characters that the program acts on by name, as the PC keyboard
// gives them, and the two key reports beyond a byte that the keyboard
// delivers besides characters.
#ifndef VELMORA_CONSOLE_TERMINAL_KEY_CHARS_H_
#define VELMORA_CONSOLE_TERMINAL_KEY_CHARS_H_

// The first character of an extended key (function, cursor or Alt key); its
// scan code follows as the next character.
inline constexpr int kKeyExtended = 0;
inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEsc = 27;

// The letters that the Y and N keys give under the Russian layout, in code
// page 866.
inline constexpr int kKeyCyrillicCapitalEn = 141;
inline constexpr int kKeyCyrillicSmallEn = 173;
inline constexpr int kKeyCyrillicCapitalTe = 146;
inline constexpr int kKeyCyrillicSmallTe = 226;

// Ctrl-C, the break key. It is no character: it ends the program.
inline constexpr int kKeyBreak = 256;

// A key pressed that gives no character: one with no PC code, such as an
// unknown function key, Alt with a key that has no Alt code, or an 8-bit
// meta byte. It ends "Press any key" and nothing else reads it.
inline constexpr int kKeyWithoutChar = 257;

#endif  // VELMORA_CONSOLE_TERMINAL_KEY_CHARS_H_
