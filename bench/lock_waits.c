/* How long a program waits for the kernel's record locks, loaded with
   LD_PRELOAD into velmora and into the booking floor alike, so that both are
   timed the same way: no ptrace, two clock reads for each lock call.

     LOCK_WAITS_FILE=PATH
       at its exit the program appends one line: the longest wait in
       nanoseconds, the waits and the locks taken.

   A wait runs from the first call that asks for a range of a file and does
   not get it, a try refused (F_OFD_SETLK with EAGAIN or EACCES) or a call
   that blocks (F_OFD_SETLKW), to the call that takes it, on whichever
   thread: velmora tries on its own thread and waits on another. A lock
   taken at the first call is no wait. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

enum { kMostPending = 64 };

/* The asks not yet granted, by file and range. */
static struct {
  int fd;
  off_t start;
  off_t length;
  int64_t since;
} pending[kMostPending];
static int pending_count;
static int64_t longest;
static long waits;
static long taken;
static pthread_mutex_t guard = PTHREAD_MUTEX_INITIALIZER;

static int64_t Now(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000000LL + now.tv_nsec;
}

static int Find(int fd, const struct flock* lock) {
  for (int i = 0; i < pending_count; ++i) {
    if (pending[i].fd == fd && pending[i].start == lock->l_start &&
        pending[i].length == lock->l_len)
      return i;
  }
  return -1;
}

/* `asked` is when the call began; `granted` whether it took the lock. */
static void Count(int fd, const struct flock* lock, int64_t asked, int granted) {
  pthread_mutex_lock(&guard);
  int at = Find(fd, lock);
  if (granted) {
    ++taken;
    if (at >= 0) {
      int64_t wait = Now() - pending[at].since;
      if (wait > longest) longest = wait;
      ++waits;
      pending[at] = pending[--pending_count];
    }
  } else if (at < 0 && pending_count < kMostPending) {
    pending[pending_count].fd = fd;
    pending[pending_count].start = lock->l_start;
    pending[pending_count].length = lock->l_len;
    pending[pending_count].since = asked;
    ++pending_count;
  }
  pthread_mutex_unlock(&guard);
}

int fcntl(int fd, int command, ...) {
  static int (*real)(int, int, void*);
  if (!real) *(void**)&real = dlsym(RTLD_NEXT, "fcntl"); /* as POSIX has it, for -Wpedantic */
  va_list args;
  va_start(args, command);
  void* argument = va_arg(args, void*); /* a pointer or an int, passed on as it came */
  va_end(args);
  struct flock* lock = argument;
  int asks = (command == F_OFD_SETLK || command == F_OFD_SETLKW) && lock->l_type != F_UNLCK;
  if (!asks) return real(fd, command, argument);
  if (command == F_OFD_SETLKW) Count(fd, lock, Now(), 0);
  int64_t asked = Now();
  int result = real(fd, command, argument);
  int error = errno;
  if (result == 0) Count(fd, lock, asked, 1);
  if (result != 0 && (error == EAGAIN || error == EACCES)) Count(fd, lock, asked, 0);
  errno = error;
  return result;
}

__attribute__((destructor)) static void Report(void) {
  const char* path = getenv("LOCK_WAITS_FILE");
  FILE* out = path ? fopen(path, "a") : NULL;
  if (!out) return;
  fprintf(out, "%lld %ld %ld\n", (long long)longest, waits, taken);
  fclose(out);
}
