// Fault injection for the program's file system calls, loaded with
// LD_PRELOAD into the built program. It fails one call: the Nth of one kind.
//
//   VELMORA_FAULT=KIND:N:FAULT[,KIND:N:FAULT...]
//     KIND   open read write lseek fstat fstatat lstat readlinkat fdatasync
//            fsync ftruncate fchmod close fcntl (the locks) unlink; a pread
//            counts as a read and a pwrite as a write, with the same faults;
//            a statx of an open file as fstat, of an open of the name itself
//            (O_PATH) as fstatat; call: the Nth call of any kind
//     N      which call of that kind, counted from 1; 0 for every one
//     FAULT  eio, enospc, eintr, eacces or enolck: the call fails with that
//            errno, having done nothing (a close has closed the file all the
//            same, as a failed close on Linux has); enolck is what a file
//            system without locks answers;
//            short (read, write): the call moves half the bytes asked for;
//            full (write): half the bytes, and the next write to the same
//            file fails with ENOSPC, as when the disk fills up part-way;
//            cut (write): the same with all the bytes but the last;
//            einval (fsync): what a file system that cannot sync a folder
//            answers;
//            held (fcntl, a lock that is not a wait or a release): another
//            window holds the range, so the program waits for it;
//            kill: the program is killed (SIGKILL) before the call is made.
//     Several faults, each met at its own call: a double fault.
//   VELMORA_FAULT_TRACE=PATH
//     appends one line for every call counted, once it is made, so that the
//     line number is the number of the call among all kinds:
//     "KIND N TARGET OUTCOME NOTE...", TARGET the name the file was opened
//     by, OUTCOME "ok" or the errno's number the call failed with, and the
//     notes "create" (an open that creates), "path" (a call on or by an
//     open of the name itself, O_PATH), "folder" (one on an open folder),
//     "unlock" (a lock call that lets go) and "wait" (one that waits for
//     its range).
//
// Only calls on files count: every open, lstat and unlink, and the other
// kinds on descriptors that an open gave. The keyboard, the screen and the
// descriptors the program makes itself (an eventfd) are not the file
// services. The names are those a 64-bit build calls (off_t is 64 bits, no
// open64 and the like).
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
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
  FSTATAT,
  LSTAT,
  READLINKAT,
  FDATASYNC,
  FSYNC,
  FTRUNCATE,
  FCHMOD,
  CLOSE,
  FCNTL,
  UNLINK,
  CALL,  // any of the kinds above
  KINDS
};
static const char* const kKindNames[KINDS] = {
    "open",      "read",  "write",     "lseek",  "fstat", "fstatat", "lstat",  "readlinkat",
    "fdatasync", "fsync", "ftruncate", "fchmod", "close", "fcntl",   "unlink", "call"};

enum Fault { NONE, FAIL, SHORT, FULL, CUT, HELD, KILL };

enum { kMostFaults = 4, kMostFds = 1024 };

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
  char* names[kMostFds];
  const char* notes[kMostFds];  // what every call on the descriptor notes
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
DEFINE_REAL(ssize_t, pread, int, void*, size_t, off_t)
DEFINE_REAL(ssize_t, write, int, const void*, size_t)
DEFINE_REAL(ssize_t, pwrite, int, const void*, size_t, off_t)
DEFINE_REAL(off_t, lseek, int, off_t, int)
DEFINE_REAL(int, statx, int, const char*, int, unsigned, struct statx*)
DEFINE_REAL(int, lstat, const char*, struct stat*)
DEFINE_REAL(ssize_t, readlinkat, int, const char*, char*, size_t)
DEFINE_REAL(int, fdatasync, int)
DEFINE_REAL(int, fsync, int)
DEFINE_REAL(int, ftruncate, int, off_t)
DEFINE_REAL(int, fchmod, int, mode_t)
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
                 {"enolck", FAIL, ENOLCK}, {"einval", FAIL, EINVAL}, {"eacces", FAIL, EACCES},
                 {"short", SHORT, 0},      {"full", FULL, ENOSPC},   {"cut", CUT, ENOSPC},
                 {"held", HELD, EAGAIN},   {"kill", KILL, 0}};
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
static int Opened(int fd) { return fd >= 0 && fd < kMostFds && shim.names[fd] != NULL; }
static const char* NameOf(int fd) { return shim.names[fd]; }
static const char* NotesOf(int fd) { return shim.notes[fd]; }

// One counted call: its kind, its number among them and the fault it meets.
struct Call {
  int kind;
  long n;
  const char* target;
  const char* note;
  enum Fault fault;
};

// Counts a call of `kind` on `target` and finds the fault it meets; a kill
// comes here, before the call is made.
static struct Call Meet(int kind, const char* target, const char* note) {
  Parse();
  struct Call call = {kind, ++shim.calls[kind], target, note, NONE};
  long any = ++shim.calls[CALL];
  for (int f = 0; f < shim.fault_count && call.fault == NONE; ++f) {
    long n = shim.faults[f].kind == CALL ? any : shim.faults[f].kind == kind ? call.n : -1;
    if (n == shim.faults[f].nth || (n > 0 && shim.faults[f].nth == 0)) {
      shim.error = shim.faults[f].error;
      call.fault = shim.faults[f].fault;
    }
  }
  if (call.fault == KILL) kill(getpid(), SIGKILL);
  return call;
}

// Traces `call`, made with `result`, and gives the result with its errno.
static long Made(struct Call call, long result) {
  int error = errno;
  const char* path = getenv("VELMORA_FAULT_TRACE");
  if (path) {
    int fd = REAL(open)(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) abort();
    char outcome[16] = "ok";
    if (result < 0) snprintf(outcome, sizeof outcome, "%d", error);
    char line[512];
    int size = snprintf(line, sizeof line, "%s %ld %s %s%s\n", kKindNames[call.kind], call.n,
                        call.target, outcome, call.note);
    if (REAL(write)(fd, line, (size_t)size) != size) abort();
    REAL(close)(fd);
  }
  errno = error;
  return result;
}

static long Failed(struct Call call) {
  errno = shim.error;
  return Made(call, -1);
}

static size_t Half(size_t count) { return count > 1 ? count / 2 : count; }

// How much of a write of `count` bytes to `fd` is made under `fault`; -1
// when it fails. Sets up the ENOSPC of the next write after "full" and "cut".
static long WriteSize(int fd, enum Fault fault, size_t count) {
  if (fd == shim.full_fd) {
    shim.full_fd = -1;
    shim.error = ENOSPC;
    return -1;
  }
  switch (fault) {
    case FAIL: return -1;
    case CUT: shim.full_fd = fd; return (long)(count > 1 ? count - 1 : count);
    case FULL: shim.full_fd = fd; /* fall through */
    case SHORT: return (long)Half(count);
    default: return (long)count;
  }
}

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  const char* note = (flags & O_CREAT)       ? " create"
                     : (flags & O_PATH)      ? " path"
                     : (flags & O_DIRECTORY) ? " folder"
                                             : "";
  struct Call call = Meet(OPEN, path, note);
  if (call.fault == FAIL) return (int)Failed(call);
  int fd = REAL(open)(path, flags, mode);
  if (fd >= 0 && fd < kMostFds) {
    free(shim.names[fd]);
    shim.names[fd] = strdup(path);
    shim.notes[fd] = (flags & O_CREAT) ? "" : note;
  }
  return (int)Made(call, fd);
}

ssize_t read(int fd, void* data, size_t count) {
  if (!Opened(fd)) return REAL(read)(fd, data, count);
  struct Call call = Meet(READ, NameOf(fd), NotesOf(fd));
  if (call.fault == FAIL) return Failed(call);
  return Made(call, REAL(read)(fd, data, call.fault == SHORT ? Half(count) : count));
}

ssize_t pread(int fd, void* data, size_t count, off_t offset) {
  if (!Opened(fd)) return REAL(pread)(fd, data, count, offset);
  struct Call call = Meet(READ, NameOf(fd), NotesOf(fd));
  if (call.fault == FAIL) return Failed(call);
  return Made(call, REAL(pread)(fd, data, call.fault == SHORT ? Half(count) : count, offset));
}

ssize_t write(int fd, const void* data, size_t count) {
  if (!Opened(fd)) return REAL(write)(fd, data, count);
  struct Call call = Meet(WRITE, NameOf(fd), NotesOf(fd));
  long size = WriteSize(fd, call.fault, count);
  if (size < 0) return Failed(call);
  return Made(call, REAL(write)(fd, data, (size_t)size));
}

ssize_t pwrite(int fd, const void* data, size_t count, off_t offset) {
  if (!Opened(fd)) return REAL(pwrite)(fd, data, count, offset);
  struct Call call = Meet(WRITE, NameOf(fd), NotesOf(fd));
  long size = WriteSize(fd, call.fault, count);
  if (size < 0) return Failed(call);
  return Made(call, REAL(pwrite)(fd, data, (size_t)size, offset));
}

off_t lseek(int fd, off_t offset, int whence) {
  if (!Opened(fd)) return REAL(lseek)(fd, offset, whence);
  struct Call call = Meet(LSEEK, NameOf(fd), NotesOf(fd));
  if (call.fault == FAIL) return Failed(call);
  return Made(call, REAL(lseek)(fd, offset, whence));
}

// The program looks at its open files with statx and an empty name.
int statx(int fd, const char* path, int flags, unsigned mask, struct statx* info) {
  if (!Opened(fd) || path[0] != '\0') return REAL(statx)(fd, path, flags, mask, info);
  int kind = strcmp(NotesOf(fd), " path") == 0 ? FSTATAT : FSTAT;
  struct Call call = Meet(kind, NameOf(fd), NotesOf(fd));
  if (call.fault == FAIL) return (int)Failed(call);
  return (int)Made(call, REAL(statx)(fd, path, flags, mask, info));
}

int lstat(const char* path, struct stat* info) {
  struct Call call = Meet(LSTAT, path, "");
  if (call.fault == FAIL) return (int)Failed(call);
  return (int)Made(call, REAL(lstat)(path, info));
}

ssize_t readlinkat(int fd, const char* path, char* target, size_t size) {
  if (!Opened(fd) && fd != AT_FDCWD) return REAL(readlinkat)(fd, path, target, size);
  struct Call call =
      fd == AT_FDCWD ? Meet(READLINKAT, path, "") : Meet(READLINKAT, NameOf(fd), NotesOf(fd));
  if (call.fault == FAIL) return Failed(call);
  return Made(call, REAL(readlinkat)(fd, path, target, size));
}

int fdatasync(int fd) {
  if (!Opened(fd)) return REAL(fdatasync)(fd);
  struct Call call = Meet(FDATASYNC, NameOf(fd), NotesOf(fd));
  if (call.fault == FAIL) return (int)Failed(call);
  return (int)Made(call, REAL(fdatasync)(fd));
}

int fsync(int fd) {
  if (!Opened(fd)) return REAL(fsync)(fd);
  struct Call call = Meet(FSYNC, NameOf(fd), NotesOf(fd));
  if (call.fault == FAIL) return (int)Failed(call);
  return (int)Made(call, REAL(fsync)(fd));
}

int ftruncate(int fd, off_t length) {
  if (!Opened(fd)) return REAL(ftruncate)(fd, length);
  struct Call call = Meet(FTRUNCATE, NameOf(fd), NotesOf(fd));
  if (call.fault == FAIL) return (int)Failed(call);
  return (int)Made(call, REAL(ftruncate)(fd, length));
}

int fchmod(int fd, mode_t mode) {
  if (!Opened(fd)) return REAL(fchmod)(fd, mode);
  struct Call call = Meet(FCHMOD, NameOf(fd), NotesOf(fd));
  if (call.fault == FAIL) return (int)Failed(call);
  return (int)Made(call, REAL(fchmod)(fd, mode));
}

// Only the locks count: the other commands are no file service.
int fcntl(int fd, int command, ...) {
  va_list args;
  va_start(args, command);
  void* argument = va_arg(args, void*);  // a pointer or an int, passed on as it came
  va_end(args);
  int tries = command == F_OFD_SETLK || command == F_SETLK;
  int lock = tries || command == F_OFD_SETLKW || command == F_OFD_GETLK || command == F_SETLKW ||
             command == F_GETLK;
  if (!lock || !Opened(fd)) return REAL(fcntl)(fd, command, argument);
  int unlock = ((const struct flock*)argument)->l_type == F_UNLCK;
  const char* note = unlock ? " unlock" : tries ? NotesOf(fd) : " wait";
  struct Call call = Meet(FCNTL, NameOf(fd), note);
  // Only a lock tried, never a wait or a release, can find its range held.
  if (call.fault == HELD && (!tries || unlock)) abort();
  if (call.fault == FAIL || call.fault == HELD) return (int)Failed(call);
  return (int)Made(call, REAL(fcntl)(fd, command, argument));
}

int unlink(const char* path) {
  struct Call call = Meet(UNLINK, path, "");
  if (call.fault == FAIL) return (int)Failed(call);
  return (int)Made(call, REAL(unlink)(path));
}

int close(int fd) {
  if (!Opened(fd)) return REAL(close)(fd);
  struct Call call = Meet(CLOSE, NameOf(fd), NotesOf(fd));
  int result = REAL(close)(fd);
  result = (int)(call.fault == FAIL ? Failed(call) : Made(call, result));
  free(shim.names[fd]);  // the trace has used it
  shim.names[fd] = NULL;
  return result;
}
