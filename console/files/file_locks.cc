#include "console/files/file_locks.h"

#include <fcntl.h>

#include <cerrno>

#include "console/platform/system_calls.h"

namespace {

// One lock call on the open file description: `command` is F_OFD_SETLK or
// F_OFD_SETLKW, `type` F_RDLCK, F_WRLCK or F_UNLCK. Gives 0 or the errno.
// A signal makes a try or a let-go again; it ends a wait in the kernel's
// queue (EINTR), for its caller to look at what it brought.
int SetLock(int fd, ByteRange range, int command, int16_t type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = range.start;
  lock.l_len = range.length;
  lock.l_pid = 0;  // required for locks of an open file description
  if (command == F_OFD_SETLKW) return fcntl(fd, command, &lock) == 0 ? 0 : errno;
  return RetryOnSignal([&] { return fcntl(fd, command, &lock); }) == 0 ? 0 : errno;
}

int16_t LockType(LockKind kind) { return kind == LockKind::kShared ? F_RDLCK : F_WRLCK; }

// What a file system without locks answers: no locks here (ENOLCK, also a
// lock daemon that is not there), not for this file (EOPNOTSUPP), or no
// locks of an open file description at all (EINVAL).
bool MeansNoLocks(int error) { return error == ENOLCK || error == EOPNOTSUPP || error == EINVAL; }

// Takes the answer to a lock call as the handle knows its file system:
// without locks once it says so and no lock was ever granted through it.
// Gives the errno that stands.
int Answered(FileHandle& file, int error) {
  if (MeansNoLocks(error) && !file.locks_granted) {
    file.without_locks = true;
    return 0;
  }
  return error;
}

// The outcome of a lock call that did not find the range held.
ErrorNumber Granted(FileHandle& file, int error, bool& taken) {
  if (error == 0) file.locks_granted = true;
  error = Answered(file, error);
  taken = error == 0;
  return ErrorNumberOf(error);
}

// A lock asked for with `command`, F_OFD_SETLK or F_OFD_SETLKW.
ErrorNumber TakeLock(FileHandle& file, ByteRange range, LockKind kind, int command, bool& taken) {
  taken = false;
  if (file.fd < 0) return ErrorNumber::kFileNotOpen;
  if (file.without_locks) {
    taken = true;
    return ErrorNumber::kNone;
  }
  int error = SetLock(file.fd, range, command, LockType(kind));
  // EAGAIN, or EACCES on some systems: another window holds the range, for
  // a try; EINTR: a signal ended a wait.
  if (error == EAGAIN || error == EACCES || error == EINTR) return ErrorNumber::kNone;
  return Granted(file, error, taken);
}

}  // namespace

ErrorNumber FileTryLock(FileHandle& file, ByteRange range, LockKind kind, bool& taken) {
  return TakeLock(file, range, kind, F_OFD_SETLK, taken);
}

ErrorNumber FileUnlock(FileHandle& file, ByteRange range) {
  if (file.fd < 0) return ErrorNumber::kFileNotOpen;
  if (file.without_locks) return ErrorNumber::kNone;
  int error = SetLock(file.fd, range, F_OFD_SETLK, F_UNLCK);
  return ErrorNumberOf(Answered(file, error));
}

ErrorNumber FileWaitLock(FileHandle& file, ByteRange range, LockKind kind, bool& taken) {
  return TakeLock(file, range, kind, F_OFD_SETLKW, taken);
}
