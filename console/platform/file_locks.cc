#include "console/platform/file_locks.h"

#include <fcntl.h>

#include <cerrno>

namespace {

// One F_OFD_SETLK call: `type` is F_RDLCK, F_WRLCK or F_UNLCK. Gives 0 or the
// errno. A signal never makes it fail: it does not wait.
int SetLock(const FileHandle& file, ByteRange range, int16_t type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = range.start;
  lock.l_len = range.length;
  lock.l_pid = 0;  // required for locks of an open file description
  int result = 0;
  do {
    result = fcntl(file.fd, F_OFD_SETLK, &lock);
  } while (result == -1 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

// What a file system without locks answers: no locks here (ENOLCK, also a
// lock daemon that is not there), not for this file (EOPNOTSUPP), or no
// locks of an open file description at all (EINVAL).
bool MeansNoLocks(int error) { return error == ENOLCK || error == EOPNOTSUPP || error == EINVAL; }

}  // namespace

ErrorNumber FileTryLock(FileHandle& file, ByteRange range, LockKind kind, bool& taken) {
  taken = false;
  if (file.fd < 0) return ErrorNumber::kFileNotOpen;
  if (file.without_locks) {
    taken = true;
    return ErrorNumber::kNone;
  }
  int error = SetLock(file, range, kind == LockKind::kShared ? F_RDLCK : F_WRLCK);
  if (MeansNoLocks(error)) {
    file.without_locks = true;
    error = 0;
  }
  // EAGAIN, or EACCES on some systems: another window holds the range.
  if (error == EAGAIN || error == EACCES) return ErrorNumber::kNone;
  taken = error == 0;
  return ErrorNumberOf(error);
}

ErrorNumber FileUnlock(FileHandle& file, ByteRange range) {
  if (file.fd < 0) return ErrorNumber::kFileNotOpen;
  if (file.without_locks) return ErrorNumber::kNone;
  int error = SetLock(file, range, F_UNLCK);
  if (MeansNoLocks(error)) {
    file.without_locks = true;
    error = 0;
  }
  return ErrorNumberOf(error);
}
