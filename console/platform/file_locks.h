// Byte-range locks on an open file, by which the windows of an office share
// one base and one log. They are the kernel's locks of an open file
// description: a window holds them only while its file is open, and the
// kernel lets go of them when that file is closed or the process ends in any
// way, a kill -9 included, so no window ever leaves one behind. Like every
// lock on Linux they bind only the programs that take them.
//
// A range may lie past the end of the file; a base keeps its own ranges
// there (train_locks.h) for what is no bytes of it.
//
// A file system without locks (sshfs, some FUSE and network file systems)
// answers ENOLCK, EOPNOTSUPP or EINVAL: there every lock is taken at once,
// and one window works alone. A handle that has had a lock granted knows
// better: the same answer then means that the kernel is out of lock memory,
// or the like, and is refused as any other failure is.
#ifndef VELMORA_CONSOLE_PLATFORM_FILE_LOCKS_H_
#define VELMORA_CONSOLE_PLATFORM_FILE_LOCKS_H_

#include <atomic>
#include <cstdint>
#include <thread>

#include "console/platform/file_services.h"

// Shared locks keep writers out and let other readers in; an exclusive lock
// keeps out everyone else.
enum class LockKind { kShared, kExclusive };

struct ByteRange {
  int64_t start = 0;
  int64_t length = 0;  // 0: from `start` on, however long the file grows
};

// Takes a lock on `range` of `file` unless another open of the file holds
// one that conflicts; never waits. `taken` says whether it did. A lock this
// open holds already on part of the range is changed to `kind`. Gives kNone
// or the error number of a lock refused for another reason.
ErrorNumber FileTryLock(FileHandle& file, ByteRange range, LockKind kind, bool& taken);

// Lets go of whatever lock this open holds on `range`.
ErrorNumber FileUnlock(FileHandle& file, ByteRange range);

// A wait for a lock in the kernel's own queue (F_OFD_SETLKW), on a thread of
// its own, so that the window watches its keyboard meanwhile and takes the
// lock the moment it is let go of, in the kernel's turn. The wait ends when
// the lock is taken or refused, or when the waiter is ended; then `ended_fd`
// is readable. Ending the waiter (its destructor) wakes a wait that is still
// on with a signal of its own and waits for the thread to end.
class LockWaiter {
 public:
  LockWaiter() = default;
  LockWaiter(const LockWaiter&) = delete;
  LockWaiter& operator=(const LockWaiter&) = delete;
  ~LockWaiter();

  // Starts the wait. Gives kNone, or the error number of what could not be
  // made for it (the descriptor it signals on, the thread).
  ErrorNumber Start(FileHandle& file, ByteRange range, LockKind kind);

  // Readable once the wait has ended.
  int ended_fd() const { return ended_fd_; }
  bool Ended() const { return ended_; }

  // Once ended, what it ended with, taken as FileTryLock takes it: whether
  // the lock was taken, and kNone or the error number of a refusal. A wait
  // that a signal ended has neither, and may be started again.
  ErrorNumber Outcome(FileHandle& file, bool& taken) const;

 private:
  void Wait(int fd, ByteRange range, LockKind kind);

  int ended_fd_ = -1;
  std::thread thread_;
  std::atomic<bool> ended_ = false;
  int wait_error_ = 0;  // the wait's errno, 0 once the lock is taken
};

#endif  // VELMORA_CONSOLE_PLATFORM_FILE_LOCKS_H_
