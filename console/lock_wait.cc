#include "console/lock_wait.h"

#include <algorithm>

#include "console/platform/console.h"

namespace {

// Most locks are held for the moment of a write and its sync, so the first
// looks come soon; a wait for a booking's hold then looks every 10 ms,
// which a cashier sees as at once.
constexpr int kFirstPauseMs = 1;
constexpr int kLongestPauseMs = 10;

}  // namespace

void WaitForLock(FileHandle& file, ByteRange range, LockKind kind, CheckPlace where) {
  for (int pause_ms = kFirstPauseMs;; pause_ms = std::min(2 * pause_ms, kLongestPauseMs)) {
    bool taken = false;
    CheckResult(FileTryLock(file, range, kind, taken), where);
    if (taken) return;
    WaitForOthers(pause_ms, where);
  }
}

void LetGoOfLock(FileHandle& file, ByteRange range, CheckPlace where) {
  CheckResult(FileUnlock(file, range), where);
}
