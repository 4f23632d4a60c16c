// A system call that a signal interrupts is made again: an interruption is
// never a failure of the program's. Every call that is made again for it
// goes through here; only a wait that a signal is meant to end (a lock in
// the kernel's queue, a wait for keys) and a close (which has released its
// descriptor all the same) are not.
#ifndef VELMORA_CONSOLE_PLATFORM_RETRY_H_
#define VELMORA_CONSOLE_PLATFORM_RETRY_H_

#include <cerrno>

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

#endif  // VELMORA_CONSOLE_PLATFORM_RETRY_H_
