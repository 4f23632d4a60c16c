/*
 * Exercises the file services on real files in the test's folder: position and length, writes cut
 * short, which names may be opened, creation, error numbers, locks, and output to a full pipe.
 * Known asks the handle and Systems asks the kernel, so a test can show that the two agree after
 * each operation. The limits and masks that a test changes belong to the whole process and are put
 * back before the results are judged.
 */
#include "console/files/file_services.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "console/files/file_locks.h"
#include "console/platform/system_calls.h"
#include "tests/unit/console_fixture.h"

namespace {

using FileServicesTest = ConsoleTest;

// The handle's own position and length, and the system's, side by side.
struct Place {
  int64_t position;
  int64_t length;
  bool operator==(const Place&) const = default;
};

void PrintTo(const Place& place, std::ostream* os) {
  *os << "position " << place.position << ", length " << place.length;
}

Place Known(const FileHandle& file) {
  // -1 is neither a position nor a length, so a call that fails without setting its result cannot
  // pass for a correct one.
  Place place{-1, -1};
  EXPECT_EQ(FilePosition(file, place.position), ErrorNumber::kNone);
  EXPECT_EQ(FileLength(file, place.length), ErrorNumber::kNone);
  return place;
}

Place Systems(const FileHandle& file) {
  struct stat info;
  EXPECT_EQ(fstat(file.fd, &info), 0);
  // Seeking by 0 from the current position reports the offset without moving it, so looking does
  // not disturb the next step.
  return Place{lseek(file.fd, 0, SEEK_CUR), info.st_size};
}

TEST_F(FileServicesTest, PositionAndLengthFollowReadsWritesSeeksAndCuts) {
  WriteFile("f", std::string(80, 'a'));  // two records of 35 and 10 bytes of a third
  FileHandle file;
  ASSERT_EQ(FileOpen(file, "f"), ErrorNumber::kNone);
  char bytes[35] = {};
  // The steps share one handle and run in order, each starting from the place the one before left.
  // The read at 70 finds 10 of its 35 bytes: it fails, yet the position moves to 80. The write
  // there ends at 80 + 35 = 115. Seeking to 200 does not lengthen the file, and cutting it to 50
  // does not move the position back.
  struct Step {
    const char* what;
    std::function<ErrorNumber()> run;
    ErrorNumber error;
    Place after;
  } steps[] = {
      {"opened", [] { return ErrorNumber::kNone; }, ErrorNumber::kNone, {0, 80}},
      {"read a record", [&] { return FileRead(file, bytes, 35); }, ErrorNumber::kNone, {35, 80}},
      {"seek to the cut-short one",
       [&] { return FileSeek(file, 70); },
       ErrorNumber::kNone,
       {70, 80}},
      {"read the cut-short one",
       [&] { return FileRead(file, bytes, 35); },
       ErrorNumber::kDiskRead,
       {80, 80}},
      {"read at the end",
       [&] { return FileRead(file, bytes, 35); },
       ErrorNumber::kDiskRead,
       {80, 80}},
      {"write at the end",
       [&] { return FileWrite(file, bytes, 35); },
       ErrorNumber::kNone,
       {115, 115}},
      {"seek back", [&] { return FileSeek(file, 0); }, ErrorNumber::kNone, {0, 115}},
      {"write over the first",
       [&] { return FileWrite(file, bytes, 35); },
       ErrorNumber::kNone,
       {35, 115}},
      {"seek past the end", [&] { return FileSeek(file, 200); }, ErrorNumber::kNone, {200, 115}},
      {"cut", [&] { return FileTruncate(file, 50); }, ErrorNumber::kNone, {200, 50}},
      {"seek to the cut", [&] { return FileSeek(file, 50); }, ErrorNumber::kNone, {50, 50}},
      {"write over the cut",
       [&] { return FileWrite(file, bytes, 35); },
       ErrorNumber::kNone,
       {85, 85}},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(step.run(), step.error) << step.what;
    EXPECT_EQ(Known(file), step.after) << step.what;
    EXPECT_EQ(Systems(file), step.after) << step.what;
  }
  EXPECT_EQ(FileClose(file), ErrorNumber::kNone);
  int64_t ignored = 0;
  EXPECT_EQ(FilePosition(file, ignored), ErrorNumber::kFileNotOpen);
  EXPECT_EQ(FileLength(file, ignored), ErrorNumber::kFileNotOpen);
}

// A write that the file size limit cuts short; the signal that the limit
// sends is ignored, as the program ignores it.
ErrorNumber WriteUnderLimit(FileHandle& file, size_t size, rlim_t limit_bytes) {
  struct rlimit old_limit;
  getrlimit(RLIMIT_FSIZE, &old_limit);
  // Only the soft limit is lowered. A process without privileges could not raise the hard one
  // again.
  struct rlimit limit = old_limit;
  limit.rlim_cur = limit_bytes;
  // By default SIGXFSZ ends the process; when it is ignored, a write past the limit fails with
  // EFBIG instead.
  std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &limit);
  std::string bytes(size, 'n');
  ErrorNumber error = FileWrite(file, bytes.data(), bytes.size());
  // Put back before returning, because the limit would otherwise hold for every later file the
  // test program writes.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  return error;
}

TEST_F(FileServicesTest, WriteCutShortIsTakenBackToWhereItBegan) {
  // In the first case 15 of the 35 bytes fit between 35 and 50, and the file is cut back to 35. In
  // the second, the write runs from 35 to 60 over the 15 bytes of the cut-short record; those are
  // already overwritten, so the file ends at 35 and not at its old 50. In the third no byte fits.
  struct {
    const char* what;
    size_t old_size;
    int64_t start;
    rlim_t limit;
    std::string kept;
  } cases[] = {
      {"at the end", 35, 35, 50, std::string(35, 'o')},
      {"over a cut-short last record", 50, 35, 60, std::string(35, 'o')},
      {"nothing taken at the limit", 35, 35, 35, std::string(35, 'o')},
  };
  for (const auto& c : cases) {
    WriteFile("f", std::string(c.old_size, 'o'));
    FileHandle file;
    ASSERT_EQ(FileOpen(file, "f"), ErrorNumber::kNone);
    ASSERT_EQ(FileSeek(file, c.start), ErrorNumber::kNone);
    EXPECT_EQ(WriteUnderLimit(file, 35, c.limit), ErrorNumber::kDiskWrite) << c.what;
    int64_t length = 0;
    EXPECT_EQ(FileLength(file, length), ErrorNumber::kNone);
    // The length the handle reports must follow the cut too, not just the file on the disk.
    EXPECT_EQ(Systems(file).length, length) << c.what;
    EXPECT_EQ(FileClose(file), ErrorNumber::kNone);
    EXPECT_EQ(ReadFile("f"), c.kept) << c.what;
  }
}

TEST_F(FileServicesTest, OnlyRegularFilesAreOpenedAndAtOnce) {
  // Nobody opens the fifo's other end, so an open that waited for one would hang the test here.
  ASSERT_EQ(mkfifo("fifo", 0666), 0);
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  struct sockaddr_un address {};
  address.sun_family = AF_UNIX;
  std::string socket_path = folder + "/socket";
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  // copy writes no terminating null; the zeroed address supplies it, and the check above leaves
  // room for it.
  socket_path.copy(address.sun_path, socket_path.size());
  ASSERT_EQ(bind(sock, reinterpret_cast<struct sockaddr*>(&address), sizeof address), 0);
  std::filesystem::create_symlink("/dev/full", "device");
  std::filesystem::create_directory("folder");
  for (const char* name : {"fifo", "socket", "device", "folder"}) {
    FileHandle file;
    EXPECT_EQ(FileOpen(file, name), ErrorNumber::kAccessDenied) << name;
    // A refused open must leave the handle without a descriptor, and the create below starts from
    // that same handle.
    EXPECT_LT(file.fd, 0) << name;
    EXPECT_EQ(FileCreate(file, name), ErrorNumber::kAccessDenied) << name;
  }
  close(sock);
  // The refused create has not put a regular file in the fifo's place.
  EXPECT_EQ(std::filesystem::status("fifo").type(), std::filesystem::file_type::fifo);
}

TEST_F(FileServicesTest, CreateInAFolderDeletedMeanwhileGives3) {
  std::filesystem::create_directory("gone");
  ASSERT_EQ(chdir("gone"), 0);
  // The process stays in a folder that no longer has a name. Create reports the missing path, 3,
  // although ENOENT by itself stands for 2, which is what the open gives.
  std::filesystem::remove(folder + "/gone");
  FileHandle file;
  EXPECT_EQ(FileCreate(file, "kovra.dat"), ErrorNumber::kPathNotFound);
  EXPECT_EQ(FileOpen(file, "kovra.dat"), ErrorNumber::kFileNotFound);
  ASSERT_EQ(chdir(folder.c_str()), 0);
}

TEST_F(FileServicesTest, CreateUnderAUmaskWithoutWriteIsNotRefused) {
  // The mask strips the write bits from the new file's mode, but rights are checked only when an
  // existing file is opened, so the descriptor that creates it can still write.
  mode_t old_mask = umask(0222);
  FileHandle file;
  ErrorNumber error = FileCreate(file, "new");
  // Restored ahead of the assertion, which leaves the function when it fails.
  umask(old_mask);
  ASSERT_EQ(error, ErrorNumber::kNone);
  EXPECT_EQ(FileWrite(file, "abc", 3), ErrorNumber::kNone);
  EXPECT_EQ(FileClose(file), ErrorNumber::kNone);
  EXPECT_EQ(ReadFile("new"), "abc");
  // The file is as read-only as the umask made it: a later open refuses it.
  EXPECT_EQ(std::filesystem::status("new").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                std::filesystem::perms::others_read);
  EXPECT_EQ(FileOpen(file, "new"), ErrorNumber::kAccessDenied);
}

TEST_F(FileServicesTest, ErrnosGiveTheNumbersThatMeanTheSame) {
  struct {
    int error;
    int number;
  } cases[] = {
      {0, 0},
      {ENOENT, 2},
      {ENOTDIR, 3},
      {EMFILE, 4},
      {EACCES, 5},
      {ENOMEM, 8},
      {ENOSPC, 101},
      {EDQUOT, 101},
      {EFBIG, 101},
      {EROFS, 150},
      {ENOMEDIUM, 152},
      {EIO, 162},
      // No number of their own: never one that means something else.
      {EINTR, 162},
      {EAGAIN, 162},
      {EPIPE, 160},  // the reader of the output is gone: a device write fault
      {EOVERFLOW, 162},
      {EINVAL, 162},
  };
  for (auto c : cases) {
    EXPECT_EQ(ExitCodeOf(ErrorNumberOf(c.error)), c.number) << std::strerror(c.error);
  }
}

// Both handles live in one process, where classic POSIX record locks would never conflict. The
// refusals below therefore need locks that belong to the open file and not to the process.
TEST_F(FileServicesTest, LocksOfTwoOpensOfOneFileKeepEachOtherOut) {
  WriteFile("f", std::string(70, 'a'));
  constexpr LockKind kShared = LockKind::kShared;
  constexpr LockKind kExclusive = LockKind::kExclusive;
  // A range is a start and a length. {20, 35} meets {0, 35} in bytes 20 to 34, while {35, 35}
  // begins just after it. A length of 0 reaches without end, and so covers the byte at 1 << 30.
  struct {
    const char* what;
    ByteRange first_range;
    LockKind first;
    ByteRange second_range;
    LockKind second;
    bool taken;
  } cases[] = {
      {"two readers", {0, 35}, kShared, {0, 35}, kShared, true},
      {"a writer among readers", {0, 35}, kShared, {20, 35}, kExclusive, false},
      {"a reader past a writer", {0, 35}, kExclusive, {0, 70}, kShared, false},
      {"two writers of other records", {0, 35}, kExclusive, {35, 35}, kExclusive, true},
      {"past the end of the file", {1000, 1}, kExclusive, {1000, 1}, kExclusive, false},
      {"a range without end", {0, 0}, kExclusive, {1 << 30, 1}, kShared, false},
  };
  for (const auto& c : cases) {
    FileHandle first;
    FileHandle second;
    ASSERT_EQ(FileOpen(first, "f"), ErrorNumber::kNone);
    ASSERT_EQ(FileOpen(second, "f"), ErrorNumber::kNone);
    bool taken = false;
    EXPECT_EQ(FileTryLock(first, c.first_range, c.first, taken), ErrorNumber::kNone) << c.what;
    EXPECT_TRUE(taken) << c.what;
    // A lock held elsewhere is no error: the call gives kNone and reports the refusal through
    // taken.
    EXPECT_EQ(FileTryLock(second, c.second_range, c.second, taken), ErrorNumber::kNone) << c.what;
    EXPECT_EQ(taken, c.taken) << c.what;
    if (!c.taken) {
      // Let go of, or gone with its open: either way the range is free.
      EXPECT_EQ(FileUnlock(first, c.first_range), ErrorNumber::kNone);
      EXPECT_EQ(FileTryLock(second, c.second_range, c.second, taken), ErrorNumber::kNone) << c.what;
      EXPECT_TRUE(taken) << c.what;
      // The roles are now swapped: second holds the range and first is refused, until closing
      // second frees it with no unlock call.
      EXPECT_EQ(FileTryLock(first, c.first_range, c.first, taken), ErrorNumber::kNone) << c.what;
      EXPECT_FALSE(taken) << c.what;
      EXPECT_EQ(FileClose(second), ErrorNumber::kNone);
      EXPECT_EQ(FileTryLock(first, c.first_range, c.first, taken), ErrorNumber::kNone) << c.what;
      EXPECT_TRUE(taken) << c.what;
    } else {
      EXPECT_EQ(FileClose(second), ErrorNumber::kNone);
    }
    EXPECT_EQ(FileClose(first), ErrorNumber::kNone);
  }
  FileHandle closed;
  // Starts as true so that the check below proves the failing call sets it to false.
  bool taken = true;
  EXPECT_EQ(FileTryLock(closed, {0, 1}, kShared, taken), ErrorNumber::kFileNotOpen);
  EXPECT_FALSE(taken);
}

TEST(WriteFullyTest, NonBlockingOutputIsWaitedOutNotRefused) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // Only the writing end is non-blocking. Once the pipe is full, write gives EAGAIN, which
  // WriteFully has to wait out; the reader's end still blocks until bytes come.
  ASSERT_EQ(fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
  const std::string sent(1 << 20, 'x');  // far more than the pipe holds
  std::string received;
  std::thread reader([&] {
    char buffer[4096];
    ssize_t n;
    while ((n = read(ends[0], buffer, sizeof buffer)) > 0) received.append(buffer, n);
  });
  size_t done = 0;
  EXPECT_EQ(WriteFully(ends[1], sent.data(), sent.size(), done), ErrorNumber::kNone);
  // Closing the writing end gives the reader its end of file. Without it the thread would wait in
  // read and join would never return.
  close(ends[1]);
  reader.join();
  close(ends[0]);
  // received belongs to the reader thread until the join, so it is compared only now.
  EXPECT_EQ(done, sent.size());
  EXPECT_EQ(received, sent);
}

}  // namespace
