// Prompts that one key answers.
#ifndef VELMORA_CONSOLE_KEY_PROMPTS_H_
#define VELMORA_CONSOLE_KEY_PROMPTS_H_

#include <bitset>
#include <initializer_list>
#include <string_view>

// A set of key characters 0..255.
using KeySet = std::bitset<256>;

KeySet MakeKeySet(std::initializer_list<unsigned char> members);

// Enter, Y, y and the Cyrillic EN (141, 173) say yes; Esc, N, n and the
// Cyrillic TE (146, 226) say no: the letters the Y and N keys give under the
// Russian layout.
extern const KeySet YesNoKeys;

// The first key read that is in `keys`; others are dropped without a sign.
// Can stop the program.
int GetKeyInSet(KeySet keys);

// "Press any key to continue", erased once a key is in. Can stop the
// program.
void WaitAnyKey();

// Asks `prompt`, erases it once answered, and says whether the answer was
// yes. Can stop the program.
bool AskYesNo(std::string_view prompt);

#endif  // VELMORA_CONSOLE_KEY_PROMPTS_H_
