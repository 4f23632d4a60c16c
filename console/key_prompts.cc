#include "console/key_prompts.h"

#include <algorithm>
#include <string>

#include "console/helpers.h"
#include "console/output.h"
#include "console/terminal/console.h"
#include "console/terminal/key_chars.h"

namespace {

constexpr std::string_view kPressAnyKey = "Press any key to continue";

// Writes a blank over every character of a prompt that began at `column`,
// `row`, then a line end; the cursor stands where the prompt left it. The
// prompt's own line breaks are followed, so a question that starts on a new
// row is erased on that row too. A prompt whose line breaks scrolled the
// screen (one asked on the bottom row) now stands as many rows higher, and
// so does its erase: it blanks the question where it stands, and scrolls the
// screen by its own line end only.
void ErasePrompt(int column, int row, std::string_view prompt) {
  std::string blanks(prompt);
  for (char& c : blanks) {
    if (c != '\r' && c != '\n') c = ' ';
  }
  auto line_breaks = static_cast<int>(std::count(prompt.begin(), prompt.end(), '\n'));
  int scrolled = row + line_breaks - CursorRow();
  MoveCursor(column, row - scrolled);
  WriteScreen(blanks + kLineEnd, kPromptErase);
}

const KeySet kYesKeys =
    MakeKeySet({kKeyEnter, 'Y', 'y', kKeyCyrillicCapitalEn, kKeyCyrillicSmallEn});

}  // namespace

KeySet MakeKeySet(std::initializer_list<unsigned char> members) {
  KeySet keys;
  for (unsigned char key : members) keys.set(key);
  return keys;
}

const KeySet YesNoKeys =
    kYesKeys | MakeKeySet({kKeyEsc, 'N', 'n', kKeyCyrillicCapitalTe, kKeyCyrillicSmallTe});

int GetKeyInSet(KeySet keys) {
  for (;;) {
    int key = NextKeyChar();
    if (keys.test(static_cast<size_t>(key))) return key;
  }
}

void WaitAnyKey() {
  int column = CursorColumn();
  int row = CursorRow();
  WriteScreen(kPressAnyKey, kPauseText);
  while (!KeyWaiting()) AwaitKey();
  DropKey();  // any key ends the pause, one that gives no character too
  ErasePrompt(column, row, kPressAnyKey);
}

bool AskYesNo(std::string_view prompt) {
  int column = CursorColumn();
  int row = CursorRow();
  WriteScreen(prompt, kQuestionText);
  bool yes = kYesKeys.test(static_cast<size_t>(GetKeyInSet(YesNoKeys)));
  ErasePrompt(column, row, prompt);
  MoveCursor(column, row);
  return yes;
}
