// Waiting for another window of the office: a lock that another open of the
// file holds is waited for, with the keyboard watched, so that a wait is
// never a trap.
#ifndef VELMORA_CONSOLE_LOCK_WAIT_H_
#define VELMORA_CONSOLE_LOCK_WAIT_H_

#include "console/files/file_locks.h"
#include "console/io_check.h"

// Takes a lock on `range` of `file`, waiting as long as another window holds
// one that conflicts: in the kernel's queue, so that the lock is taken the
// moment the other window lets go of it, while this window keeps its screen
// up to date and keys typed meanwhile wait as type-ahead. A lock refused for
// another reason stops the program with its error number, and a break typed
// while it waits stops it at once. Can stop the program.
void WaitForLock(FileHandle& file, ByteRange range, LockKind kind, CheckPlace where);

// Lets go of a lock this window holds. Can stop the program.
void LetGoOfLock(FileHandle& file, ByteRange range, CheckPlace where);

#endif  // VELMORA_CONSOLE_LOCK_WAIT_H_
