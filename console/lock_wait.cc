/*
 * Tries for the lock once and enters the keyboard-watching wait only when that try did not get it.
 */
#include "console/lock_wait.h"

#include "console/terminal/console.h"

void WaitForLock(FileHandle& file, ByteRange range, LockKind kind, CheckPlace where) {
  bool taken = false;
  CheckResult(FileTryLock(file, range, kind, taken), where);
  if (taken) return;
  WaitForOthers(
      [&] {
        // A failed lock call stops the program from inside the wait, under the caller's place.
        CheckResult(FileWaitLock(file, range, kind, taken), where);
        return taken;  // not yet, when keys or news came first
      },
      where);
}

void LetGoOfLock(FileHandle& file, ByteRange range, CheckPlace where) {
  CheckResult(FileUnlock(file, range), where);
}
