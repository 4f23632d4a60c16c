// Byte-range locks on an open file, by which the windows of an office share
// one base and one log. They are the kernel's locks of an open file
// description: a window holds them only while its file is open, and the
// kernel lets go of them when that file is closed or the process ends in any
// way, a kill -9 included, so no window ever leaves one behind. Like every
// lock on Linux they bind only the programs that take them.
//
// A range may lie past the end of the file; a base keeps its own ranges
// there (trains/office_files.h) for what is no bytes of it.
//
// A file system without locks (sshfs, some FUSE and network file systems)
// answers ENOLCK, EOPNOTSUPP or EINVAL: there every lock is taken at once,
// and one window works alone. A handle that has had a lock granted knows
// better: the same answer then means that the kernel is out of lock memory,
// or the like, and is refused as any other failure is.
#ifndef VELMORA_CONSOLE_FILES_FILE_LOCKS_H_
#define VELMORA_CONSOLE_FILES_FILE_LOCKS_H_

#include <cstdint>

#include "console/files/file_services.h"

// Shared locks keep writers out and let other readers in; an exclusive lock
// keeps out everyone else.
enum class LockKind { kShared, kExclusive };

struct ByteRange {
  int64_t start = 0;
  int64_t length = 0;  // 0: from `start` on, however long the file grows
};

// Takes a lock on `range` of `file` unless another open of the file holds
// one that conflicts; never waits. `taken` says whether it did. A lock this
// open holds already on part of the range is changed to `kind`. Gives kNone
// or the error number of a lock refused for another reason.
ErrorNumber FileTryLock(FileHandle& file, ByteRange range, LockKind kind, bool& taken);

// Lets go of whatever lock this open holds on `range`.
ErrorNumber FileUnlock(FileHandle& file, ByteRange range);

// Takes a lock on `range` of `file`, waiting in the kernel's own queue
// (F_OFD_SETLKW) while another open of the file holds one that conflicts,
// so that the lock is taken the moment the other lets go of it. `taken`
// false with kNone: a signal ended the wait first (BlockedCallWatch).
// Otherwise as FileTryLock.
ErrorNumber FileWaitLock(FileHandle& file, ByteRange range, LockKind kind, bool& taken);

#endif  // VELMORA_CONSOLE_FILES_FILE_LOCKS_H_
