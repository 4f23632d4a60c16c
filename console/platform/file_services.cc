#include "console/platform/file_services.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

// Every open is for reading and writing; it never waits for a FIFO or a
// device to be ready (such a file is refused once open, and O_NONBLOCK does
// nothing to a regular file), never makes a terminal the controlling one,
// and is not inherited.
constexpr int kOpenFlags = O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Makes the system call again for as long as a signal interrupts it.
template <typename Call>
auto Retry(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result == -1 && errno == EINTR);
  return result;
}

// Gives 0, or the errno of a close that failed. An interrupted close has
// released the descriptor all the same and is never made again: the repeat
// could close a file opened since.
int CloseDescriptor(int fd) { return close(fd) == 0 || errno == EINTR ? 0 : errno; }

// Syncs the folder that holds `name`, so that a name just made in it is on
// the disk. A file system that cannot sync a folder (EINVAL, as some FUSE
// and network file systems answer) keeps its names its own way: that is no
// failure. A real I/O error is.
ErrorNumber SyncFolder(const std::string& name) {
  size_t slash = name.find_last_of('/');
  std::string folder =
      slash == std::string::npos ? "." : name.substr(0, std::max<size_t>(slash, 1));
  int fd = Retry([&] { return open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) return ErrorNumberOf(errno);
  int error = Retry([&] { return fsync(fd); }) == 0 ? 0 : errno;
  if (error == EINVAL) error = 0;
  int close_error = CloseDescriptor(fd);
  if (error == 0) error = close_error;
  return ErrorNumberOf(error);
}

// An open meets ENXIO and ENODEV only at a special file: a socket, or a
// device with no driver behind it. Like every file that is not a regular
// one, it is refused.
ErrorNumber OpenErrorNumber(int error) {
  return error == ENXIO || error == ENODEV ? ErrorNumber::kAccessDenied : ErrorNumberOf(error);
}

ErrorNumber CreateErrorNumber(int error) {
  switch (error) {
    // With O_EXCL the name itself is never followed, so only a missing
    // folder gives this: one deleted while the program ran.
    case ENOENT: return ErrorNumber::kPathNotFound;
    // No room for one more name in the folder.
    case ENOSPC:
    case EDQUOT: return ErrorNumber::kAccessDenied;
    default: return OpenErrorNumber(error);
  }
}

// Cuts the file back to `start`, where a failed write began, and syncs the
// cut, so that the file holds no part of that write. The write's own
// failure is what is reported, whatever becomes of this.
void TakeBack(FileHandle& file, int64_t start) {
  if (Retry([&] { return ftruncate(file.fd, start); }) != 0) return;
  file.length = start;
  (void)Retry([&] { return fdatasync(file.fd); });
}

}  // namespace

ErrorNumber FileOpen(FileHandle& file, const std::string& name) {
  int fd = Retry([&] { return open(name.c_str(), kOpenFlags); });
  if (fd < 0) return OpenErrorNumber(errno);
  struct stat info;
  int error = Retry([&] { return fstat(fd, &info); }) == 0 ? 0 : errno;
  // Only a regular file holds a base or a log; and a file that nobody may
  // write to counts as read-only even for root, as the DOS attribute did.
  if (error == 0 && (!S_ISREG(info.st_mode) || (info.st_mode & kAnyWrite) == 0)) error = EACCES;
  if (error != 0) {
    CloseDescriptor(fd);  // the refusal is what is reported
    return ErrorNumberOf(error);
  }
  file = FileHandle{fd, 0, info.st_size, false};
  return ErrorNumber::kNone;
}

namespace {

// Makes `name` anew and opens it, with `synced` its folder synced.
// `taken`: the name is there already, a link included, which is never
// followed.
ErrorNumber CreateNamed(FileHandle& file, const std::string& name, bool& taken,
                        bool synced = true) {
  // 0666: the umask decides who else may write, the office's group too.
  int fd = Retry([&] { return open(name.c_str(), kOpenFlags | O_CREAT | O_EXCL, 0666); });
  taken = fd < 0 && errno == EEXIST;
  if (taken) return ErrorNumber::kAccessDenied;
  if (fd < 0) return CreateErrorNumber(errno);
  // The new file is regular, empty and open for writing, whatever the umask
  // left of its permissions: nothing about it is refused but its name.
  ErrorNumber error = synced ? SyncFolder(name) : ErrorNumber::kNone;
  if (error != ErrorNumber::kNone) {
    // Another window may have opened the new file meanwhile; once it has
    // written to it, the file is its and stays.
    struct stat info;
    if (Retry([&] { return fstat(fd, &info); }) == 0 && info.st_size == 0) {
      (void)unlink(name.c_str());
    }
    CloseDescriptor(fd);
    return error;
  }
  file = FileHandle{fd, 0, 0, false};
  return ErrorNumber::kNone;
}

// A file of that name there already is opened as FileOpen opens it.
ErrorNumber CreateOrOpen(FileHandle& file, const std::string& name, bool synced) {
  bool taken = false;
  ErrorNumber error = CreateNamed(file, name, taken, synced);
  return taken ? FileOpen(file, name) : error;
}

}  // namespace

ErrorNumber FileCreate(FileHandle& file, const std::string& name) {
  return CreateOrOpen(file, name, true);
}

ErrorNumber FileCreateNew(FileHandle& file, const std::string& name) {
  bool taken = false;
  return CreateNamed(file, name, taken);
}

ErrorNumber FileCreateUnsynced(FileHandle& file, const std::string& name) {
  return CreateOrOpen(file, name, false);
}

ErrorNumber FileSyncFolder(const std::string& name) { return SyncFolder(name); }

ErrorNumber FileRead(FileHandle& file, void* data, size_t size) {
  if (file.fd < 0) return ErrorNumber::kFileNotOpen;
  size_t done = 0;
  while (done < size) {
    ssize_t n = read(file.fd, static_cast<char*>(data) + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ErrorNumberOf(errno);
    if (n == 0) return ErrorNumber::kDiskRead;
    done += static_cast<size_t>(n);
    file.position += n;
  }
  return ErrorNumber::kNone;
}

ErrorNumber FileWrite(FileHandle& file, const void* data, size_t size) {
  if (file.fd < 0) return ErrorNumber::kFileNotOpen;
  int64_t start = file.position;
  bool lengthens = start + static_cast<int64_t>(size) > file.length;
  size_t done = 0;
  ErrorNumber error = WriteFully(file.fd, data, size, done);
  file.position += static_cast<int64_t>(done);
  file.length = std::max(file.length, file.position);
  // A DOS write was on the disk when it returned; a power cut must not lose
  // a train entered or a seat booked.
  if (error == ErrorNumber::kNone && Retry([&] { return fdatasync(file.fd); }) != 0) {
    error = ErrorNumberOf(errno);
  }
  if (error == ErrorNumber::kNone) return error;
  // Within the file a write can only be left as it went; past its end the
  // file is cut back, so that it never ends in part of a record or ticket.
  if (lengthens && done > 0) TakeBack(file, start);
  return error;
}

ErrorNumber FileSeek(FileHandle& file, int64_t offset) {
  if (file.fd < 0) return ErrorNumber::kFileNotOpen;
  if (Retry([&] { return lseek(file.fd, offset, SEEK_SET); }) < 0) return ErrorNumberOf(errno);
  file.position = offset;
  return ErrorNumber::kNone;
}

ErrorNumber FilePosition(const FileHandle& file, int64_t& offset) {
  if (file.fd < 0) return ErrorNumber::kFileNotOpen;
  offset = file.position;
  return ErrorNumber::kNone;
}

ErrorNumber FileLength(const FileHandle& file, int64_t& length) {
  if (file.fd < 0) return ErrorNumber::kFileNotOpen;
  length = file.length;
  return ErrorNumber::kNone;
}

ErrorNumber FileLearnLength(FileHandle& file) {
  if (file.fd < 0) return ErrorNumber::kFileNotOpen;
  struct stat info;
  if (Retry([&] { return fstat(file.fd, &info); }) != 0) return ErrorNumberOf(errno);
  file.length = info.st_size;
  return ErrorNumber::kNone;
}

ErrorNumber FileTruncate(FileHandle& file, int64_t length) {
  if (file.fd < 0) return ErrorNumber::kFileNotOpen;
  if (Retry([&] { return ftruncate(file.fd, length); }) != 0) return ErrorNumberOf(errno);
  file.length = length;
  return ErrorNumber::kNone;
}

ErrorNumber FileClose(FileHandle& file) {
  if (file.fd < 0) return ErrorNumber::kFileNotOpen;
  int error = CloseDescriptor(file.fd);
  file = FileHandle{};
  return ErrorNumberOf(error);
}

ErrorNumber FileReadSmall(const std::string& name, void* data, size_t capacity, size_t& size) {
  size = 0;
  int fd = Retry([&] {
    return open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
  });
  if (fd < 0 && errno == ELOOP) return ErrorNumber::kAccessDenied;  // a link: no regular file
  if (fd < 0) return OpenErrorNumber(errno);
  struct stat info;
  int error = Retry([&] { return fstat(fd, &info); }) == 0 ? 0 : errno;
  if (error == 0 && !S_ISREG(info.st_mode)) error = EACCES;
  while (error == 0 && size < capacity) {
    ssize_t n = Retry([&] { return read(fd, static_cast<char*>(data) + size, capacity - size); });
    if (n < 0) error = errno;
    if (n <= 0) break;
    size += static_cast<size_t>(n);
  }
  int close_error = CloseDescriptor(fd);
  if (error == 0) error = close_error;
  return ErrorNumberOf(error);
}

ErrorNumber FileRemove(const std::string& name) {
  return Retry([&] { return unlink(name.c_str()); }) == 0 ? ErrorNumber::kNone
                                                          : ErrorNumberOf(errno);
}

ErrorNumber WriteFully(int fd, const void* data, size_t size, size_t& done) {
  done = 0;
  while (done < size) {
    ssize_t n = write(fd, static_cast<const char*>(data) + done, size - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n == 0) {
      return ErrorNumber::kDiskWrite;
    } else if (errno == EAGAIN) {
      struct pollfd out = {fd, POLLOUT, 0};
      if (Retry([&] { return poll(&out, 1, -1); }) < 0) return ErrorNumberOf(errno);
    } else if (errno != EINTR) {
      return ErrorNumberOf(errno);
    }
  }
  return ErrorNumber::kNone;
}
