/*
 * Writes a whole buffer to a descriptor, waiting in poll without limit while a non-blocking one is
 * full.
 */
#include "console/platform/system_calls.h"

#include <poll.h>
#include <unistd.h>

ErrorNumber WriteFully(int fd, const void* data, size_t size, size_t& done) {
  return MoveAll(size, done, ErrorNumber::kDiskWrite, [&](size_t before) -> ssize_t {
    for (;;) {
      ssize_t n = write(fd, static_cast<const char*>(data) + before, size - before);
      // EINTR leaves here too: MoveAll's RetryOnSignal calls again with `before` unchanged.
      if (n >= 0 || errno != EAGAIN) return n;
      struct pollfd out = {fd, POLLOUT, 0};
      if (RetryOnSignal([&] { return poll(&out, 1, -1); }) < 0) return -1;
    }
  });
}
