// The file services the program stands on: whole-file opens by name, reads
// and writes of a number of bytes, and the program's error numbers for their
// failures (kNone when an operation succeeded). A signal that interrupts a
// call never fails it: the call is made again.
#ifndef VELMORA_CONSOLE_FILES_FILE_SERVICES_H_
#define VELMORA_CONSOLE_FILES_FILE_SERVICES_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/platform/error_number.h"

// An open file. The position is kept here, right after every read, write,
// seek and cut through this handle, and knowing it costs no system call. So
// is the length as this handle last learned it: other windows of the office
// may lengthen the file meanwhile, so whoever needs the real length asks for
// it under a lock (FileLearnLength).
//
// What the handle has learned of its file system's locks (file_locks.h)
// outlives a close: a handle that had a lock granted once keeps knowing
// that the file system has them, whichever open of the file comes next.
struct FileHandle {
  int fd = -1;  // -1 while closed
  int64_t position = 0;
  int64_t length = 0;
  bool without_locks = false;  // this open's file system has no locks
  bool locks_granted = false;  // a lock was granted through this handle once
};

// A file handle and the name it is bound to: bound once, then opened and
// closed again by that name.
struct NamedFile {
  std::string name;
  FileHandle file;
};

// Opens an existing regular file for reading and writing at position 0.
// Refused with 5: a FIFO, socket or device (at once, without waiting for
// it), a folder, and a file nobody may write to (read-only, whoever runs the
// program). Other windows may have the same file open at the same time;
// what they may do meanwhile, their locks say (file_locks.h).
//
// A link of that name is followed as the kernel's protected_symlinks rule
// follows one in a sticky folder: in a folder that others than this user
// may write to (a folder of the office's group), only a link of this user's
// or of the folder's owner, so that no colleague can send this window's
// writes to a file of its user's elsewhere; any other link is refused with
// 5. In a folder of the user's own every link is followed.
ErrorNumber FileOpen(FileHandle& file, const std::string& name);

// Creates a new, empty file and opens it as FileOpen does; its folder is
// synced before it returns, so the new name survives a power cut as the
// data later written to the file does. In a folder whose group may write,
// the new file may be read and written by the group whatever the umask, as
// every cashier of the office must. A file of that name already there is
// never cut: another window may have made it a moment ago, so it is opened
// as FileOpen opens it, and refused as FileOpen refuses it (5 when it is
// read-only, 150 on a read-only file system). A create refused once the file
// is made removes it again while it is still empty.
ErrorNumber FileCreate(FileHandle& file, const std::string& name);

// Creates a file as FileCreate does, only where no file of that name is
// there: a name taken already, by a link too, is refused with 5 and left as
// it is.
ErrorNumber FileCreateNew(FileHandle& file, const std::string& name);

// Creates a file as FileCreate does but leaves its folder unsynced: the new
// name survives a power cut once FileSyncFolder has synced it, which its
// first data written to keep must wait for.
ErrorNumber FileCreateUnsynced(FileHandle& file, const std::string& name);
ErrorNumber FileSyncFolder(const std::string& name);

// Reads `size` bytes at the position into `data`; 100 when fewer are there.
ErrorNumber FileRead(FileHandle& file, void* data, size_t size);

// Writes `size` bytes at the position and has them on the disk before it
// returns; 101 when the disk or the file size limit takes fewer. A write
// that fails after it lengthened the file is taken back: the file is cut
// to where the write began.
ErrorNumber FileWrite(FileHandle& file, const void* data, size_t size);

// Moves the position to `offset` bytes from the start.
ErrorNumber FileSeek(FileHandle& file, int64_t offset);

ErrorNumber FilePosition(const FileHandle& file, int64_t& offset);

// The length as the handle last learned it: at the open, and after every
// write, cut and FileLearnLength through it.
ErrorNumber FileLength(const FileHandle& file, int64_t& length);

// Asks the system for the file's length as it is now.
ErrorNumber FileLearnLength(FileHandle& file);

// Cuts the file to `length` bytes.
ErrorNumber FileTruncate(FileHandle& file, int64_t length);

ErrorNumber FileClose(FileHandle& file);

// What a name that is never followed holds.
enum class NameHolds { kNothing, kRegularFile, kSomethingElse };

// Opens the regular file of that name itself, never through a link, at
// position 0: for reading and writing, or with `read_only` for reading
// only. `holds` tells what the name holds, whatever the outcome: a link,
// FIFO, socket, device or folder is refused with 5 and never followed,
// waited for, read or written; a regular file this window may not open so
// is refused with 5 too; 2 when there is nothing of that name.
ErrorNumber FileOpenItself(FileHandle& file, const std::string& name, bool read_only,
                           NameHolds& holds);

// Writes `size` bytes at `offset` without moving the position, and has them
// on the disk before it returns with `sync`; 101 when the disk takes fewer.
ErrorNumber FileWriteAt(FileHandle& file, int64_t offset, const void* data, size_t size, bool sync);

// Reads `size` bytes at `offset` without moving the position; 100 when
// fewer are there.
ErrorNumber FileReadAt(FileHandle& file, int64_t offset, void* data, size_t size);

// Cuts the file to `length` bytes and has the cut on the disk.
ErrorNumber FileCutSynced(FileHandle& file, int64_t length);

// Removes the named file. Its folder is not synced: whoever finds the file
// again after a power cut must be able to tell that it is done with.
ErrorNumber FileRemove(const std::string& name);

#endif  // VELMORA_CONSOLE_FILES_FILE_SERVICES_H_
