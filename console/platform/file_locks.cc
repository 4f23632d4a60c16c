#include "console/platform/file_locks.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace {

// One lock call on the open file description: `command` is F_OFD_SETLK or
// F_OFD_SETLKW, `type` F_RDLCK, F_WRLCK or F_UNLCK. Gives 0 or the errno.
int SetLock(int fd, ByteRange range, int command, int16_t type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = range.start;
  lock.l_len = range.length;
  lock.l_pid = 0;  // required for locks of an open file description
  return fcntl(fd, command, &lock) == 0 ? 0 : errno;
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

// The signal that wakes a waiting thread: its handler does nothing, and it
// is installed without SA_RESTART, so that the wait returns EINTR.
int WakeSignal() { return SIGRTMIN; }

void OnWake(int /*signal_number*/) {}

// Gives 0 or the errno.
int InstallWakeHandler() {
  static int installed_error = [] {
    struct sigaction action {};
    action.sa_handler = OnWake;
    sigemptyset(&action.sa_mask);
    return sigaction(WakeSignal(), &action, nullptr) == 0 ? 0 : errno;
  }();
  return installed_error;
}

// The outcome of a lock call that did not find the range held.
ErrorNumber Granted(FileHandle& file, int error, bool& taken) {
  if (error == 0) file.locks_granted = true;
  error = Answered(file, error);
  taken = error == 0;
  return ErrorNumberOf(error);
}

}  // namespace

ErrorNumber FileTryLock(FileHandle& file, ByteRange range, LockKind kind, bool& taken) {
  taken = false;
  if (file.fd < 0) return ErrorNumber::kFileNotOpen;
  if (file.without_locks) {
    taken = true;
    return ErrorNumber::kNone;
  }
  int error = 0;
  do {
    error = SetLock(file.fd, range, F_OFD_SETLK, LockType(kind));
  } while (error == EINTR);
  // EAGAIN, or EACCES on some systems: another window holds the range.
  if (error == EAGAIN || error == EACCES) return ErrorNumber::kNone;
  return Granted(file, error, taken);
}

ErrorNumber FileUnlock(FileHandle& file, ByteRange range) {
  if (file.fd < 0) return ErrorNumber::kFileNotOpen;
  if (file.without_locks) return ErrorNumber::kNone;
  int error = 0;
  do {
    error = SetLock(file.fd, range, F_OFD_SETLK, F_UNLCK);
  } while (error == EINTR);
  return ErrorNumberOf(Answered(file, error));
}

ErrorNumber LockWaiter::Start(FileHandle& file, ByteRange range, LockKind kind) {
  if (file.fd < 0) return ErrorNumber::kFileNotOpen;
  if (int error = InstallWakeHandler(); error != 0) return ErrorNumberOf(error);
  if (thread_.joinable()) thread_.join();  // a wait that a signal ended
  if (ended_fd_ < 0) ended_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (ended_fd_ < 0) return ErrorNumberOf(errno);
  uint64_t count = 0;
  (void)!read(ended_fd_, &count, sizeof count);  // what the last wait's end left
  ended_ = false;
  wait_error_ = 0;
  // The thread starts with every signal blocked, so that the signals from
  // outside (a resize, a hang-up) still reach the window's own thread; it
  // lets its wake signal through itself.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  if (int error = pthread_sigmask(SIG_BLOCK, &all, &before); error != 0) {
    return ErrorNumberOf(error);
  }
  int error = 0;
  try {
    thread_ = std::thread(&LockWaiter::Wait, this, file.fd, range, kind);
  } catch (const std::system_error& failure) {
    error = failure.code().value();
  }
  int mask_error = pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return ErrorNumberOf(error != 0 ? error : mask_error);
}

void LockWaiter::Wait(int fd, ByteRange range, LockKind kind) {
  sigset_t wake;
  sigemptyset(&wake);
  sigaddset(&wake, WakeSignal());
  int error = pthread_sigmask(SIG_UNBLOCK, &wake, nullptr);
  if (error == 0) error = SetLock(fd, range, F_OFD_SETLKW, LockType(kind));
  wait_error_ = error;
  ended_ = true;
  uint64_t one = 1;
  // An eventfd takes a count of 1 at once unless it would overflow, which
  // a count of waits never comes near.
  (void)!write(ended_fd_, &one, sizeof one);
}

ErrorNumber LockWaiter::Outcome(FileHandle& file, bool& taken) const {
  taken = false;
  if (wait_error_ == EINTR) return ErrorNumber::kNone;
  return Granted(file, wait_error_, taken);
}

LockWaiter::~LockWaiter() {
  if (thread_.joinable()) {
    // A signal that comes before the thread is in its wait finds nothing to
    // wake, so it is sent again until the thread has ended.
    while (!ended_) {
      pthread_kill(thread_.native_handle(), WakeSignal());
      struct pollfd ended = {ended_fd_, POLLIN, 0};
      (void)poll(&ended, 1, 1);
    }
    thread_.join();
  }
  if (ended_fd_ >= 0) close(ended_fd_);
}
