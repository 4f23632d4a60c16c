#include "console/files/file_services.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

#include "console/platform/system_calls.h"

namespace {

constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

// Every open is for reading and writing; it never waits for a FIFO or a
// device to be ready (such a file is refused once open, and O_NONBLOCK does
// nothing to a regular file), never makes a terminal the controlling one,
// and is not inherited.
constexpr int kOpenFlags = O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// What the file services look at of an open file `fd` (an O_PATH one too):
// its type, permissions, owner and length, never its times. On a kernel
// with multigrain timestamps (Linux 6.13 on), a look at a file's times makes
// its next change take a fine-grained time, and from then on every change to
// any file changes the times, so that fdatasync writes the inode along with
// the data: one more write to the disk for each seat count and side file
// synced. Gives 0 or the errno.
int LookAt(int fd, struct statx& info) {
  constexpr unsigned kWanted = STATX_TYPE | STATX_MODE | STATX_UID | STATX_SIZE;
  return RetryOnSignal([&] { return statx(fd, "", AT_EMPTY_PATH, kWanted, &info); }) == 0 ? 0
                                                                                          : errno;
}

// Gives 0, or the errno of a close that failed. An interrupted close has
// released the descriptor all the same and is never made again: the repeat
// could close a file opened since.
int CloseDescriptor(int fd) { return close(fd) == 0 || errno == EINTR ? 0 : errno; }

// The folder that holds `name`.
std::string FolderOf(const std::string& name) {
  size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? "." : name.substr(0, std::max<size_t>(slash, 1));
}

// The folder that holds `name`, open for reading, and what it is: gives 0
// or the errno. `fd` is -1 unless it is open.
int OpenFolderOf(const std::string& name, int& fd, struct statx& info) {
  std::string folder = FolderOf(name);
  fd = RetryOnSignal([&] { return open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) return errno;
  int error = LookAt(fd, info);
  if (error == 0) return 0;
  CloseDescriptor(fd);
  fd = -1;
  return error;
}

// Others than this user may write to the folder: its group or everyone, or
// its owner when that is someone else.
bool SharedFolder(const struct statx& folder) {
  return (folder.stx_mode & (S_IWGRP | S_IWOTH)) != 0 || folder.stx_uid != geteuid();
}

// Syncs the open folder `fd`, so that a name just made in it is on the
// disk. A file system that cannot sync a folder (EINVAL, as some FUSE and
// network file systems answer) keeps its names its own way: that is no
// failure. A real I/O error is. Gives 0 or the errno.
int SyncFolder(int fd) {
  int error = RetryOnSignal([&] { return fsync(fd); }) == 0 ? 0 : errno;
  return error == EINVAL ? 0 : error;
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

// The handle open on `fd` at position 0, with what it knows of the file
// system's locks kept.
void Opened(FileHandle& file, int fd, int64_t length) {
  file.fd = fd;
  file.position = 0;
  file.length = length;
  file.without_locks = false;
}

// What a refused open of a name that is never followed says of the name:
// `holds`, and the refusal's number. A failure that tells nothing of what
// is there counts as one of a regular file, so that it is reported.
ErrorNumber NotOpenedItself(const std::string& name, int error, NameHolds& holds) {
  holds = NameHolds::kRegularFile;
  if (error == ENOENT) holds = NameHolds::kNothing;
  // A link (ELOOP), a folder (EISDIR), a socket or a device with no driver
  // behind it (ENXIO, ENODEV).
  if (error == ELOOP || error == EISDIR || error == ENXIO || error == ENODEV) {
    holds = NameHolds::kSomethingElse;
  }
  // A file that this user may not open: only a regular one counts as one.
  struct stat info;
  if ((error == EACCES || error == EPERM) && lstat(name.c_str(), &info) == 0 &&
      !S_ISREG(info.st_mode)) {
    holds = NameHolds::kSomethingElse;
  }
  if (holds == NameHolds::kSomethingElse) return ErrorNumber::kAccessDenied;
  return ErrorNumberOf(error);
}

// In a folder whose group may write, gives the group the right to read and
// write the new file `fd` too, as git's shared repositories do: one
// cashier's umask must not lock the others of the office out of a base.
// Gives 0 or the errno.
int ShareWithGroup(int fd, const struct statx& folder) {
  if ((folder.stx_mode & S_IWGRP) == 0) return 0;
  struct statx info {};
  if (int error = LookAt(fd, info); error != 0) return error;
  mode_t wanted = (info.stx_mode & 07777) | S_IRGRP | S_IWGRP;
  if (wanted == (info.stx_mode & 07777)) return 0;
  return RetryOnSignal([&] { return fchmod(fd, wanted); }) == 0 ? 0 : errno;
}

// Cuts the file back to `start`, where a failed write began, and syncs the
// cut, so that the file holds no part of that write. The write's own
// failure is what is reported, whatever becomes of this.
void TakeBack(FileHandle& file, int64_t start) {
  if (RetryOnSignal([&] { return ftruncate(file.fd, start); }) != 0) return;
  file.length = start;
  (void)RetryOnSignal([&] { return fdatasync(file.fd); });
}

// How many links one open follows at the most, as the kernel's own limit.
constexpr int kMostLinks = 40;

// What the link `name` names, relative to the folder the link stands in,
// when the folder's rule lets it be followed (FileOpen): the link itself is
// opened and its owner looked at, and what it names is read through that
// open, so that the link looked at is the one followed. Gives 0 or the
// errno: ELOOP where `name` is no link but a loop on the way to it, EACCES
// for a colleague's link.
int AllowedLinkTarget(const std::string& name, std::string& target) {
  int link = RetryOnSignal([&] { return open(name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC); });
  if (link < 0) return errno;
  struct statx link_info {};
  struct statx folder_info {};
  int folder = -1;
  int error = LookAt(link, link_info);
  if (error == 0 && !S_ISLNK(link_info.stx_mode)) error = ELOOP;
  if (error == 0) error = OpenFolderOf(name, folder, folder_info);
  if (error == 0 && SharedFolder(folder_info) && link_info.stx_uid != geteuid() &&
      link_info.stx_uid != folder_info.stx_uid) {
    error = EACCES;
  }
  target.assign(PATH_MAX, '\0');
  if (error == 0) {
    ssize_t length =
        RetryOnSignal([&] { return readlinkat(link, "", target.data(), target.size()); });
    if (length < 0) error = errno;
    if (length == static_cast<ssize_t>(target.size())) error = ENAMETOOLONG;
    if (error == 0) target.resize(static_cast<size_t>(length));
  }
  int folder_close_error = folder >= 0 ? CloseDescriptor(folder) : 0;
  int link_close_error = CloseDescriptor(link);
  if (error == 0) error = folder_close_error != 0 ? folder_close_error : link_close_error;
  // A relative link names a file from the folder the link stands in.
  if (error == 0 && !target.empty() && target.front() != '/' &&
      name.find('/') != std::string::npos) {
    target = FolderOf(name) + "/" + target;
  }
  return error;
}

// Opens `name`, following a link in its place only where the folder's rule
// lets it (FileOpen), and as many links after it as the kernel would. Gives
// the descriptor, or -1 with errno.
int OpenFollowingAllowedLinks(std::string name) {
  for (int links = 0;; ++links) {
    int fd = RetryOnSignal([&] { return open(name.c_str(), kOpenFlags | O_NOFOLLOW); });
    if (fd >= 0 || errno != ELOOP) return fd;
    std::string target;
    int error = links == kMostLinks ? ELOOP : AllowedLinkTarget(name, target);
    if (error != 0) {
      errno = error;
      return -1;
    }
    name = std::move(target);
  }
}

}  // namespace

ErrorNumber FileOpen(FileHandle& file, const std::string& name) {
  int fd = OpenFollowingAllowedLinks(name);
  if (fd < 0) return OpenErrorNumber(errno);
  struct statx info {};
  int error = LookAt(fd, info);
  // Only a regular file holds a base or a log; and a file that nobody may
  // write to counts as read-only even for root, as the DOS attribute did.
  if (error == 0 && (!S_ISREG(info.stx_mode) || (info.stx_mode & kAnyWrite) == 0)) error = EACCES;
  if (error != 0) {
    CloseDescriptor(fd);  // the refusal is what is reported
    return ErrorNumberOf(error);
  }
  Opened(file, fd, static_cast<int64_t>(info.stx_size));
  return ErrorNumber::kNone;
}

namespace {

// Makes `name` anew and opens it, with `synced` its folder synced.
// `taken`: the name is there already, a link included, which is never
// followed.
ErrorNumber CreateNamed(FileHandle& file, const std::string& name, bool& taken,
                        bool synced = true) {
  taken = false;
  int folder = -1;
  struct statx folder_info {};
  if (int error = OpenFolderOf(name, folder, folder_info); error != 0) {
    return error == ENOENT ? ErrorNumber::kPathNotFound : ErrorNumberOf(error);
  }
  // 0666: the umask decides who else may write, but for the office's group
  // in its folder.
  int fd = RetryOnSignal([&] { return open(name.c_str(), kOpenFlags | O_CREAT | O_EXCL, 0666); });
  int error = fd < 0 ? errno : ShareWithGroup(fd, folder_info);
  // The new file is regular, empty and open for writing, whatever the umask
  // left of its permissions: nothing about it is refused but its name.
  if (fd >= 0 && error == 0 && synced) error = SyncFolder(folder);
  int close_error = CloseDescriptor(folder);
  if (fd < 0) {
    taken = error == EEXIST;
    return taken ? ErrorNumber::kAccessDenied : CreateErrorNumber(error);
  }
  if (error == 0) error = close_error;
  if (error != 0) {
    // Another window may have opened the new file meanwhile; once it has
    // written to it, the file is its and stays.
    struct statx info {};
    if (LookAt(fd, info) == 0 && info.stx_size == 0) {
      (void)unlink(name.c_str());
    }
    CloseDescriptor(fd);
    return ErrorNumberOf(error);
  }
  Opened(file, fd, 0);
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

ErrorNumber FileSyncFolder(const std::string& name) {
  int folder = -1;
  struct statx info {};
  int error = OpenFolderOf(name, folder, info);
  if (error == 0) error = SyncFolder(folder);
  int close_error = folder >= 0 ? CloseDescriptor(folder) : 0;
  return ErrorNumberOf(error != 0 ? error : close_error);
}

ErrorNumber FileRead(FileHandle& file, void* data, size_t size) {
  if (file.fd < 0) return ErrorNumber::kFileNotOpen;
  size_t done = 0;
  ErrorNumber error = MoveAll(size, done, ErrorNumber::kDiskRead, [&](size_t before) {
    return read(file.fd, static_cast<char*>(data) + before, size - before);
  });
  file.position += static_cast<int64_t>(done);
  return error;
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
  if (error == ErrorNumber::kNone && RetryOnSignal([&] { return fdatasync(file.fd); }) != 0) {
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
  if (RetryOnSignal([&] { return lseek(file.fd, offset, SEEK_SET); }) < 0)
    return ErrorNumberOf(errno);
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
  struct statx info {};
  if (int error = LookAt(file.fd, info); error != 0) return ErrorNumberOf(error);
  file.length = static_cast<int64_t>(info.stx_size);
  return ErrorNumber::kNone;
}

ErrorNumber FileTruncate(FileHandle& file, int64_t length) {
  if (file.fd < 0) return ErrorNumber::kFileNotOpen;
  if (RetryOnSignal([&] { return ftruncate(file.fd, length); }) != 0) return ErrorNumberOf(errno);
  file.length = length;
  return ErrorNumber::kNone;
}

ErrorNumber FileClose(FileHandle& file) {
  if (file.fd < 0) return ErrorNumber::kFileNotOpen;
  int error = CloseDescriptor(file.fd);
  file = FileHandle{.locks_granted = file.locks_granted};
  return ErrorNumberOf(error);
}

ErrorNumber FileOpenItself(FileHandle& file, const std::string& name, bool read_only,
                           NameHolds& holds) {
  int flags = (kOpenFlags & ~O_RDWR) | (read_only ? O_RDONLY : O_RDWR) | O_NOFOLLOW;
  int fd = RetryOnSignal([&] { return open(name.c_str(), flags); });
  if (fd < 0) return NotOpenedItself(name, errno, holds);
  holds = NameHolds::kRegularFile;
  struct statx info {};
  int error = LookAt(fd, info);
  if (error == 0 && !S_ISREG(info.stx_mode)) {
    holds = NameHolds::kSomethingElse;
    error = EACCES;
  }
  if (error != 0) {
    CloseDescriptor(fd);  // the refusal is what is reported
    return ErrorNumberOf(error);
  }
  Opened(file, fd, static_cast<int64_t>(info.stx_size));
  return ErrorNumber::kNone;
}

ErrorNumber FileWriteAt(FileHandle& file, int64_t offset, const void* data, size_t size,
                        bool sync) {
  if (file.fd < 0) return ErrorNumber::kFileNotOpen;
  size_t done = 0;
  ErrorNumber error = MoveAll(size, done, ErrorNumber::kDiskWrite, [&](size_t before) {
    return pwrite(file.fd, static_cast<const char*>(data) + before, size - before,
                  offset + static_cast<int64_t>(before));
  });
  if (error != ErrorNumber::kNone) return error;
  file.length = std::max(file.length, offset + static_cast<int64_t>(size));
  if (sync && RetryOnSignal([&] { return fdatasync(file.fd); }) != 0) return ErrorNumberOf(errno);
  return ErrorNumber::kNone;
}

ErrorNumber FileReadAt(FileHandle& file, int64_t offset, void* data, size_t size) {
  if (file.fd < 0) return ErrorNumber::kFileNotOpen;
  size_t done = 0;
  return MoveAll(size, done, ErrorNumber::kDiskRead, [&](size_t before) {
    return pread(file.fd, static_cast<char*>(data) + before, size - before,
                 offset + static_cast<int64_t>(before));
  });
}

ErrorNumber FileCutSynced(FileHandle& file, int64_t length) {
  if (ErrorNumber error = FileTruncate(file, length); error != ErrorNumber::kNone) return error;
  return RetryOnSignal([&] { return fdatasync(file.fd); }) == 0 ? ErrorNumber::kNone
                                                                : ErrorNumberOf(errno);
}

ErrorNumber FileRemove(const std::string& name) {
  return RetryOnSignal([&] { return unlink(name.c_str()); }) == 0 ? ErrorNumber::kNone
                                                                  : ErrorNumberOf(errno);
}
