// The program's error numbers: those of the DOS services it was made for,
// which a failure report shows and the program ends with. System calls fail
// with an errno; the file and terminal services turn it into one of these
// with ErrorNumberOf, and nothing above them sees an errno.
#ifndef VELMORA_CONSOLE_PLATFORM_ERROR_NUMBER_H_
#define VELMORA_CONSOLE_PLATFORM_ERROR_NUMBER_H_

#include <cstdint>

// [[nodiscard]]: a dropped error is a compile error. (clang-format 14 does
// not know the attribute in this place and would run the enum together.)
// clang-format off
enum class [[nodiscard]] ErrorNumber : uint16_t {
  kNone = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kNotEnoughMemory = 8,
  kDiskRead = 100,
  kDiskWrite = 101,
  kFileNotOpen = 103,
  kInvalidNumber = 106,
  kWriteProtected = 150,  // the DOS device errors: 150 and the critical error's code
  kDriveNotReady = 152,
  kWriteFault = 160,
  kGeneralFailure = 162,
};
// clang-format on

// The number that means what a failed system call's errno means; 162
// (general failure) for an errno that has none, and kNone for 0.
ErrorNumber ErrorNumberOf(int error);

// The exit code of a failure stop: the error number itself.
inline int ExitCodeOf(ErrorNumber error) { return static_cast<int>(error); }

#endif  // VELMORA_CONSOLE_PLATFORM_ERROR_NUMBER_H_
