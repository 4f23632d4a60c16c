// How every room of the platform makes its system calls: a call that a
// signal interrupts is made again, as an interruption is never a failure
// of the program's; a transfer goes on until all its bytes have moved.
// Every call made again for a signal goes through here; only a wait that a
// signal is meant to end (a lock in the kernel's queue, a wait for keys)
// and a close (which has released its descriptor all the same) are not.
#ifndef VELMORA_CONSOLE_PLATFORM_SYSTEM_CALLS_H_
#define VELMORA_CONSOLE_PLATFORM_SYSTEM_CALLS_H_

#include <sys/types.h>

#include <cerrno>
#include <cstddef>

#include "console/platform/error_number.h"

// Makes `call` again for as long as it fails with EINTR; gives what the
// last one gave, errno set as it left it.
template <typename Call>
auto RetryOnSignal(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result == -1 && errno == EINTR);
  return result;
}

// Moves `size` bytes in as many calls of `move(done)` as it takes, each
// told how many went before it; `done` counts what went. Gives kNone,
// `none_moved` for a call that moved nothing (the file's end, a full disk),
// or the error number of the call that failed.
template <typename Move>
ErrorNumber MoveAll(size_t size, size_t& done, ErrorNumber none_moved, Move move) {
  done = 0;
  while (done < size) {
    ssize_t n = RetryOnSignal([&] { return move(done); });
    if (n < 0) return ErrorNumberOf(errno);
    if (n == 0) return none_moved;
    done += static_cast<size_t>(n);
  }
  return ErrorNumber::kNone;
}

// Writes all `size` bytes to `fd`, in as many calls as it takes; a
// descriptor left non-blocking by whoever shares it is waited on until it
// takes more. `done` counts what was written. Gives kNone, or the error
// number of the call that failed (101 for a write that took nothing).
ErrorNumber WriteFully(int fd, const void* data, size_t size, size_t& done);

#endif  // VELMORA_CONSOLE_PLATFORM_SYSTEM_CALLS_H_
