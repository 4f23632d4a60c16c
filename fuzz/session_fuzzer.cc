// Whole program runs. Each input gives a fresh folder with or without
// kovra.dat and kovra.txt, either of them possibly read-only, and the keys
// typed (see session_input.h). The program runs from start-up to its end
// on a scripted console that checks the cursor at every screen it shows;
// then the exit code, the last screen, the files and the open file
// descriptors are checked (session_checks.h).
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "app/main_menu.h"
#include "app/program_state.h"
#include "console/terminal/console.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/scripted_console.h"
#include "fuzz/session_checks.h"
#include "fuzz/session_input.h"
#include "tests/support/scripted_device.h"

namespace {

constexpr char kDatName[] = "kovra.dat";
constexpr char kTxtName[] = "kovra.txt";
constexpr char kSideFileName[] = "kovra.dat-journal";

// A scripted console that checks every screen the program shows, and keeps
// the last: the one the program ends on.
class WatchedDevice : public ScriptedDevice {
 public:
  ErrorNumber Show(const ScreenModel& screen) override {
    Require(screen.column >= 1 && screen.column <= kScreenColumns && screen.row >= 1 &&
                screen.row <= kScreenRows,
            "a screen was shown with the cursor off it");
    last = screen;
    return ScriptedDevice::Show(screen);
  }

  ScreenModel last;
};

// The folder that holds each run's folder. Every record and ticket is
// synced to the disk; in memory that costs nothing, so the runs go there when
// the machine has it.
const std::string& FolderForRuns() {
  static const std::string* folder = [] {
    std::string parent = access("/dev/shm", W_OK) == 0
                             ? std::string("/dev/shm")
                             : std::filesystem::temp_directory_path().string();
    std::string pattern = parent + "/velmora-fuzz-XXXXXX";
    Require(mkdtemp(pattern.data()) != nullptr, "no temporary folder for the runs");
    return new std::string(pattern);
  }();
  return *folder;
}

void RemoveFolderForRuns() { std::filesystem::remove_all(FolderForRuns()); }

// Where libFuzzer keeps its corpus and writes what it finds, given by
// relative paths: each run goes back there. (A crash inside a run still
// writes its input in the run's folder unless -artifact_prefix is absolute.)
const std::filesystem::path& StartFolder() {
  static const std::filesystem::path* folder =
      new std::filesystem::path(std::filesystem::current_path());
  return *folder;
}

void PutFile(const char* name, const std::optional<std::string>& bytes, bool read_only) {
  if (!bytes) return;
  std::ofstream(name, std::ios::binary) << *bytes;
  if (read_only) chmod(name, 0444);
}

std::optional<std::string> FileBytes(const char* name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

int OpenDescriptors() {
  int count = 0;
  DIR* dir = opendir("/proc/self/fd");
  Require(dir != nullptr, "cannot list the open file descriptors");
  while (readdir(dir) != nullptr) ++count;
  closedir(dir);
  return count;
}

// The base, the log, and the side file of the bookings, which stays in
// place between them, cleared.
bool OnlyProgramFiles(const std::string& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (name == kSideFileName) {
      std::optional<std::string> side_file = FileBytes(kSideFileName);
      if (side_file && side_file->substr(0, 4) != std::string(4, '\0')) return false;
    } else if (name != kDatName && name != kTxtName) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFolder();
  FolderForRuns();
  std::atexit(RemoveFolderForRuns);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& runs = FolderForRuns();
  SessionInput input =
      SplitSessionInput(std::string_view(reinterpret_cast<const char*>(data), size));
  std::string folder = runs + "/run";
  std::filesystem::create_directory(folder);
  Require(chdir(folder.c_str()) == 0, "cannot enter the run's folder");
  PutFile(kDatName, input.dat, input.dat_read_only);
  PutFile(kTxtName, input.txt, input.txt_read_only);
  int descriptors = OpenDescriptors();

  WatchedDevice device;
  for (int key : KeysFromBytes(input.keys)) device.Press(key);
  int exit_code = RunVelmora(device);
  CheckExit(exit_code, input, device.last);
  CloseProgramFiles();  // what a stop left open, as the end of the process closes it
  Require(OpenDescriptors() == descriptors, "a file descriptor was left open");
  Require(OnlyProgramFiles(folder),
          "the program left a file other than kovra.dat, kovra.txt and a cleared side file");
  CheckFiles(input, FileBytes(kDatName), FileBytes(kTxtName));

  Require(chdir(StartFolder().c_str()) == 0, "cannot go back to the start folder");
  std::filesystem::remove_all(folder);
  return 0;
}
