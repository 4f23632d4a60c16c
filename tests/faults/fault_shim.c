// Fault injection for the program's file system calls, loaded with
// LD_PRELOAD into the built program. It fails one call: the Nth of one kind.
//
//   VELMORA_FAULT=KIND:N:FAULT[,KIND:N:FAULT...]
//     KIND   open read write lseek fstat (a look at an open file, which the
//            program makes with statx) fdatasync fsync ftruncate close
//            fcntl (the locks) unlink
//     N      which call of that kind, counted from 1; 0 for every one
//     FAULT  eio, enospc, eintr or enolck: the call fails with that errno,
//            having done nothing (a close has closed the file all the same,
//            as a failed close on Linux has); enolck is what a file system
//            without locks answers;
//            short (read, write): the call moves half the bytes asked for;
//            full (write): half the bytes, and the next write to the same
//            file fails with ENOSPC, as when the disk fills up part-way;
//            cut (write): the same with all the bytes but the last;
//            einval (fsync): what a file system that cannot sync a folder
//            answers.
//     Several faults, each met at its own call: a double fault.
//   VELMORA_FAULT_TRACE=PATH
//     appends one line for every call counted: "KIND N TARGET", TARGET the
//     name the file was opened by, and " create" for an open that creates.
//
// Only calls on files count: every open, and the other kinds on descriptors
// that an open gave. The keyboard and the screen are not the file services. The names
// are those a 64-bit build calls (off_t is 64 bits, no open64 and the like).
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum Kind {
  OPEN,
  READ,
  WRITE,
  LSEEK,
  FSTAT,
  FDATASYNC,
  FSYNC,
  FTRUNCATE,
  CLOSE,
  FCNTL,
  UNLINK,
  KINDS
};
static const char* const kKindNames[KINDS] = {"open",  "read",      "write", "lseek",
                                              "fstat", "fdatasync", "fsync", "ftruncate",
                                              "close", "fcntl",     "unlink"};

enum Fault { NONE, FAIL, SHORT, FULL, CUT };

enum { kMostFaults = 4 };

static struct {
  int parsed;
  struct {
    int kind;
    long nth;
    enum Fault fault;
    int error;
  } faults[kMostFaults];
  int fault_count;
  int error;  // the errno of the fault met last
  long calls[KINDS];
  int full_fd;  // the file whose next write fails, after a "full" write
  char* names[1024];
} shim = {.full_fd = -1};

// Each call as the C library has it: the definition after this one.
#define REAL(name) real_##name()
#define DEFINE_REAL(ret, name, ...)                                 \
  static ret (*real_##name(void))(__VA_ARGS__) {                    \
    static ret (*call)(__VA_ARGS__);                                \
    if (!call) call = (ret(*)(__VA_ARGS__))dlsym(RTLD_NEXT, #name); \
    return call;                                                    \
  }

DEFINE_REAL(int, open, const char*, int, ...)
DEFINE_REAL(ssize_t, read, int, void*, size_t)
DEFINE_REAL(ssize_t, write, int, const void*, size_t)
DEFINE_REAL(off_t, lseek, int, off_t, int)
DEFINE_REAL(int, statx, int, const char*, int, unsigned, struct statx*)
DEFINE_REAL(int, fdatasync, int)
DEFINE_REAL(int, fsync, int)
DEFINE_REAL(int, ftruncate, int, off_t)
DEFINE_REAL(int, close, int)
DEFINE_REAL(int, fcntl, int, int, ...)
DEFINE_REAL(int, unlink, const char*)

static void ParseFault(const char* setting) {
  if (shim.fault_count == kMostFaults) abort();
  char kind[16], fault[16];
  long nth = 0;
  if (sscanf(setting, "%15[a-z]:%ld:%15[a-z]", kind, &nth, fault) != 3) abort();
  int k = 0;
  while (k < KINDS && strcmp(kind, kKindNames[k]) != 0) ++k;
  static const struct {
    const char* name;
    enum Fault fault;
    int error;
  } kFaults[] = {{"eio", FAIL, EIO},       {"enospc", FAIL, ENOSPC}, {"eintr", FAIL, EINTR},
                 {"enolck", FAIL, ENOLCK}, {"einval", FAIL, EINVAL}, {"short", SHORT, 0},
                 {"full", FULL, ENOSPC},   {"cut", CUT, ENOSPC}};
  size_t f = 0;
  while (f < sizeof kFaults / sizeof kFaults[0] && strcmp(fault, kFaults[f].name) != 0) ++f;
  // A test that would inject nothing.
  if (k == KINDS || f == sizeof kFaults / sizeof kFaults[0]) abort();
  shim.faults[shim.fault_count].kind = k;
  shim.faults[shim.fault_count].nth = nth;
  shim.faults[shim.fault_count].fault = kFaults[f].fault;
  shim.faults[shim.fault_count].error = kFaults[f].error;
  ++shim.fault_count;
}

static void Parse(void) {
  if (shim.parsed) return;
  shim.parsed = 1;
  const char* setting = getenv("VELMORA_FAULT");
  while (setting != NULL && *setting != '\0') {
    ParseFault(setting);
    setting = strchr(setting, ',');
    if (setting != NULL) ++setting;
  }
}

// Whether `fd` came from an open, and by what name.
static int Opened(int fd) { return fd >= 0 && fd < 1024 && shim.names[fd] != NULL; }
static const char* NameOf(int fd) { return shim.names[fd]; }

static void Trace(int kind, long n, const char* target, const char* note) {
  const char* path = getenv("VELMORA_FAULT_TRACE");
  if (!path) return;
  int fd = REAL(open)(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) abort();
  char line[512];
  int size = snprintf(line, sizeof line, "%s %ld %s%s\n", kKindNames[kind], n, target, note);
  if (REAL(write)(fd, line, (size_t)size) != size) abort();
  REAL(close)(fd);
}

// Counts a call of `kind` on `target` and gives the fault it meets.
static enum Fault Meet(int kind, const char* target, const char* note) {
  Parse();
  long n = ++shim.calls[kind];
  Trace(kind, n, target, note);
  for (int f = 0; f < shim.fault_count; ++f) {
    if (shim.faults[f].kind == kind && (shim.faults[f].nth == n || shim.faults[f].nth == 0)) {
      shim.error = shim.faults[f].error;
      return shim.faults[f].fault;
    }
  }
  return NONE;
}

static int Fail(int error) {
  errno = error;
  return -1;
}

static size_t Half(size_t count) { return count > 1 ? count / 2 : count; }

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  if (Meet(OPEN, path, (flags & O_CREAT) ? " create" : "") == FAIL) return Fail(shim.error);
  int fd = REAL(open)(path, flags, mode);
  if (fd >= 0 && fd < 1024) {
    free(shim.names[fd]);
    shim.names[fd] = strdup(path);
  }
  return fd;
}

ssize_t read(int fd, void* data, size_t count) {
  if (!Opened(fd)) return REAL(read)(fd, data, count);
  switch (Meet(READ, NameOf(fd), "")) {
    case FAIL: return Fail(shim.error);
    case SHORT: return REAL(read)(fd, data, Half(count));
    default: return REAL(read)(fd, data, count);
  }
}

ssize_t write(int fd, const void* data, size_t count) {
  if (!Opened(fd)) return REAL(write)(fd, data, count);
  enum Fault fault = Meet(WRITE, NameOf(fd), "");
  if (fd == shim.full_fd) {
    shim.full_fd = -1;
    return Fail(ENOSPC);
  }
  switch (fault) {
    case FAIL: return Fail(shim.error);
    case CUT: shim.full_fd = fd; return REAL(write)(fd, data, count > 1 ? count - 1 : count);
    case FULL: shim.full_fd = fd; /* fall through */
    case SHORT: return REAL(write)(fd, data, Half(count));
    default: return REAL(write)(fd, data, count);
  }
}

off_t lseek(int fd, off_t offset, int whence) {
  if (Opened(fd) && Meet(LSEEK, NameOf(fd), "") == FAIL) return Fail(shim.error);
  return REAL(lseek)(fd, offset, whence);
}

// A look at an open file (an empty name) counts; one by name is no file
// service of an open file.
int statx(int fd, const char* name, int flags, unsigned mask, struct statx* info) {
  if (name[0] == '\0' && Opened(fd) && Meet(FSTAT, NameOf(fd), "") == FAIL) {
    return Fail(shim.error);
  }
  return REAL(statx)(fd, name, flags, mask, info);
}

int fdatasync(int fd) {
  if (Opened(fd) && Meet(FDATASYNC, NameOf(fd), "") == FAIL) return Fail(shim.error);
  return REAL(fdatasync)(fd);
}

int fsync(int fd) {
  if (Opened(fd) && Meet(FSYNC, NameOf(fd), "") == FAIL) return Fail(shim.error);
  return REAL(fsync)(fd);
}

int ftruncate(int fd, off_t length) {
  if (Opened(fd) && Meet(FTRUNCATE, NameOf(fd), "") == FAIL) return Fail(shim.error);
  return REAL(ftruncate)(fd, length);
}

// Only the locks count: the other commands are no file service.
int fcntl(int fd, int command, ...) {
  va_list args;
  va_start(args, command);
  void* argument = va_arg(args, void*);  // a pointer or an int, passed on as it came
  va_end(args);
  int lock = command == F_OFD_SETLK || command == F_OFD_SETLKW || command == F_OFD_GETLK ||
             command == F_SETLK || command == F_SETLKW || command == F_GETLK;
  if (lock && Opened(fd) && Meet(FCNTL, NameOf(fd), "") == FAIL) return Fail(shim.error);
  return REAL(fcntl)(fd, command, argument);
}

int unlink(const char* path) {
  if (Meet(UNLINK, path, "") == FAIL) return Fail(shim.error);
  return REAL(unlink)(path);
}

int close(int fd) {
  if (!Opened(fd)) return REAL(close)(fd);
  enum Fault fault = Meet(CLOSE, NameOf(fd), "");
  free(shim.names[fd]);
  shim.names[fd] = NULL;
  int result = REAL(close)(fd);
  return fault == FAIL ? Fail(shim.error) : result;
}
