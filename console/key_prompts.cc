#include "console/key_prompts.h"

#include <string>

#include "console/helpers.h"
#include "console/output.h"
#include "console/platform/console.h"
#include "console/platform/key_chars.h"

namespace {

constexpr std::string_view kPressAnyKey = "Press any key to continue";

// Writes a blank over every character of a prompt that began at `column`,
// `row`, then a line end. The prompt's own line breaks are followed, so a
// question that starts on a new row is erased on that row too.
void ErasePrompt(int column, int row, std::string_view prompt) {
  std::string blanks(prompt);
  for (char& c : blanks) {
    if (c != '\r' && c != '\n') c = ' ';
  }
  MoveCursor(column, row);
  WriteScreen(blanks + kLineEnd);
}

}  // namespace

KeySet MakeKeySet(std::initializer_list<unsigned char> members) {
  KeySet keys;
  for (unsigned char key : members) keys.set(key);
  return keys;
}

const KeySet YesNoKeys =
    MakeKeySet({kKeyEnter, 'Y', 'y', kKeyCyrillicCapitalEn, kKeyCyrillicSmallEn, kKeyEsc, 'N', 'n',
                kKeyCyrillicCapitalTe, kKeyCyrillicSmallTe});

int GetKeyInSet(KeySet keys) {
  for (;;) {
    int key = NextKeyChar();
    if (keys.test(static_cast<size_t>(key))) return key;
  }
}

void WaitAnyKey() {
  int column = CursorColumn();
  int row = CursorRow();
  WriteScreen(kPressAnyKey);
  while (!KeyWaiting()) AwaitKey();
  DropKey();  // any key ends the pause, one that gives no character too
  ErasePrompt(column, row, kPressAnyKey);
}

bool AskYesNo(std::string_view prompt) {
  int column = CursorColumn();
  int row = CursorRow();
  WriteScreen(prompt);
  int key = GetKeyInSet(YesNoKeys);
  bool yes = key == kKeyEnter || key == 'Y' || key == 'y' || key == kKeyCyrillicCapitalEn ||
             key == kKeyCyrillicSmallEn;
  ErasePrompt(column, row, prompt);
  MoveCursor(column, row);
  return yes;
}
