#include "console/lock_wait.h"

#include "console/platform/console.h"

void WaitForLock(FileHandle& file, ByteRange range, LockKind kind, CheckPlace where) {
  bool taken = false;
  CheckResult(FileTryLock(file, range, kind, taken), where);
  LockWaiter waiter;
  while (!taken) {
    CheckResult(waiter.Start(file, range, kind), where);
    while (!waiter.Ended()) WaitForOthers(waiter.ended_fd(), where);
    CheckResult(waiter.Outcome(file, taken), where);  // not taken: a signal ended the wait
  }
}

void LetGoOfLock(FileHandle& file, ByteRange range, CheckPlace where) {
  CheckResult(FileUnlock(file, range), where);
}
