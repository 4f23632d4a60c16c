#include "console/platform/error_number.h"

#include <cerrno>

ErrorNumber ErrorNumberOf(int error) {
  switch (error) {
    case 0: return ErrorNumber::kNone;
    case ENOENT: return ErrorNumber::kFileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG: return ErrorNumber::kPathNotFound;
    case EMFILE:
    case ENFILE: return ErrorNumber::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
    case ETXTBSY:
    case EBUSY: return ErrorNumber::kAccessDenied;
    case ENOMEM: return ErrorNumber::kNotEnoughMemory;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ErrorNumber::kDiskWrite;
    case EBADF: return ErrorNumber::kFileNotOpen;
    case EROFS: return ErrorNumber::kWriteProtected;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
    case ENOTCONN:
      return ErrorNumber::kDriveNotReady;          // ENOTCONN: a network or FUSE file system gone
    case EPIPE: return ErrorNumber::kWriteFault;   // the reader of the output is gone
    default: return ErrorNumber::kGeneralFailure;  // EIO, and whatever has no number of its own
  }
}
