// The file services the program stands on: whole-file opens by name, reads
// and writes of a number of bytes, and the DOS error numbers for their
// failures (0 when an operation succeeded).
#ifndef VELMORA_CONSOLE_PLATFORM_FILE_SERVICES_H_
#define VELMORA_CONSOLE_PLATFORM_FILE_SERVICES_H_

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr uint16_t kErrorFileNotFound = 2;
inline constexpr uint16_t kErrorPathNotFound = 3;
inline constexpr uint16_t kErrorTooManyOpenFiles = 4;
inline constexpr uint16_t kErrorAccessDenied = 5;
inline constexpr uint16_t kErrorDiskRead = 100;
inline constexpr uint16_t kErrorDiskWrite = 101;
inline constexpr uint16_t kErrorFileNotOpen = 103;
inline constexpr uint16_t kErrorWriteProtected = 150;
inline constexpr uint16_t kErrorDriveNotReady = 152;
inline constexpr uint16_t kErrorGeneralFailure = 162;

struct FileHandle {
  int fd = -1;  // -1 while closed
};

// Opens an existing file for reading and writing at position 0. The file is
// held exclusively until it is closed, so a second copy of the program
// cannot write over this one's work; a file nobody may write to is refused
// as read-only, whoever runs the program.
uint16_t FileOpen(FileHandle& file, const std::string& name);

// Creates a new, empty file and opens it as FileOpen does. A file of that
// name already there is never cut: the create is refused with 5.
uint16_t FileCreate(FileHandle& file, const std::string& name);

// Reads `size` bytes at the position into `data`; 100 when fewer are there.
uint16_t FileRead(FileHandle& file, void* data, size_t size);

// Writes `size` bytes at the position and has them on the disk before it
// returns; 101 when fewer could be written.
uint16_t FileWrite(FileHandle& file, const void* data, size_t size);

// Moves the position to `offset` bytes from the start.
uint16_t FileSeek(FileHandle& file, int64_t offset);

uint16_t FilePosition(FileHandle& file, int64_t& offset);
uint16_t FileLength(FileHandle& file, int64_t& length);

// Cuts the file to `length` bytes.
uint16_t FileTruncate(FileHandle& file, int64_t length);

uint16_t FileClose(FileHandle& file);

// The error number for a failed system call's errno.
uint16_t FileErrorNumber(int error);

#endif  // VELMORA_CONSOLE_PLATFORM_FILE_SERVICES_H_
