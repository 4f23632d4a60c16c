#include "console/platform/file_services.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

// Finishes an open: a file that nobody may write to counts as read-only even
// for root, as the DOS attribute did, and the file is taken for this process
// alone before anything can be cut or written.
uint16_t Hold(FileHandle& file, int fd) {
  if (fd < 0) return FileErrorNumber(errno);
  struct stat info;
  uint16_t error = 0;
  if (fstat(fd, &info) != 0) {
    error = FileErrorNumber(errno);
  } else if ((info.st_mode & kAnyWrite) == 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error = kErrorAccessDenied;
  }
  if (error != 0) {
    close(fd);
    return error;
  }
  file.fd = fd;
  return 0;
}

}  // namespace

uint16_t FileErrorNumber(int error) {
  switch (error) {
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EMFILE:
    case ENFILE: return kErrorTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
    case EWOULDBLOCK: return kErrorAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kErrorDiskWrite;
    case EBADF: return kErrorFileNotOpen;
    case EROFS: return kErrorWriteProtected;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM: return kErrorDriveNotReady;
    case EIO: return kErrorGeneralFailure;
    default: return static_cast<uint16_t>(error);
  }
}

uint16_t FileOpen(FileHandle& file, const std::string& name) {
  return Hold(file, open(name.c_str(), O_RDWR | O_CLOEXEC));
}

uint16_t FileCreate(FileHandle& file, const std::string& name) {
  return Hold(file, open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
}

uint16_t FileRead(FileHandle& file, void* data, size_t size) {
  if (file.fd < 0) return kErrorFileNotOpen;
  size_t done = 0;
  while (done < size) {
    ssize_t n = read(file.fd, static_cast<char*>(data) + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FileErrorNumber(errno);
    if (n == 0) return kErrorDiskRead;
    done += static_cast<size_t>(n);
  }
  return 0;
}

uint16_t FileWrite(FileHandle& file, const void* data, size_t size) {
  if (file.fd < 0) return kErrorFileNotOpen;
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(file.fd, static_cast<const char*>(data) + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FileErrorNumber(errno);
    if (n == 0) return kErrorDiskWrite;
    done += static_cast<size_t>(n);
  }
  // A DOS write was on the disk when it returned; a power cut must not lose
  // a train entered or a seat booked.
  if (fdatasync(file.fd) != 0) return FileErrorNumber(errno);
  return 0;
}

uint16_t FileSeek(FileHandle& file, int64_t offset) {
  if (file.fd < 0) return kErrorFileNotOpen;
  if (lseek(file.fd, offset, SEEK_SET) < 0) return FileErrorNumber(errno);
  return 0;
}

uint16_t FilePosition(FileHandle& file, int64_t& offset) {
  if (file.fd < 0) return kErrorFileNotOpen;
  offset = lseek(file.fd, 0, SEEK_CUR);
  return offset < 0 ? FileErrorNumber(errno) : 0;
}

uint16_t FileLength(FileHandle& file, int64_t& length) {
  if (file.fd < 0) return kErrorFileNotOpen;
  struct stat info;
  if (fstat(file.fd, &info) != 0) return FileErrorNumber(errno);
  length = info.st_size;
  return 0;
}

uint16_t FileTruncate(FileHandle& file, int64_t length) {
  if (file.fd < 0) return kErrorFileNotOpen;
  if (ftruncate(file.fd, length) != 0) return FileErrorNumber(errno);
  return 0;
}

uint16_t FileClose(FileHandle& file) {
  if (file.fd < 0) return kErrorFileNotOpen;
  int fd = file.fd;
  file.fd = -1;
  return close(fd) != 0 ? FileErrorNumber(errno) : 0;
}
