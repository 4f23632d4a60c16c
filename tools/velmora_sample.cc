// velmora-sample FOLDER: puts a sample base of trains, kovra.dat, into
// FOLDER, so that a first run of velmora there has trains to list, look up
// and book. A kovra.dat already there is the operator's own and is never
// touched. It takes --help and --version as GNU programs do, and -- before
// a folder whose name begins with a hyphen.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "console/files/file_services.h"
#include "console/program_info.h"
#include "tools/sample_trains.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: velmora-sample FOLDER\n"
    "Writes FOLDER/kovra.dat, a base of 40 sample trains for velmora, unless a\n"
    "kovra.dat is there already.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n";

constexpr int kUsageError = 2;

int RefuseUsage(const std::string& problem) {
  std::fprintf(stderr,
               "velmora-sample: %s\n"
               "Try 'velmora-sample --help' for more information.\n",
               problem.c_str());
  return kUsageError;
}

bool PathTaken(const std::string& name) {
  struct stat info;
  return lstat(name.c_str(), &info) == 0;  // a dangling link counts too
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> folders;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (options_end || argument == "-" || argument.empty() || argument[0] != '-') {
      folders.push_back(argument);
    } else if (argument == "--") {
      options_end = true;
    } else if (argument == "--help") {
      return PrintInfo(kUsage);
    } else if (argument == "--version") {
      return PrintInfo(VersionText("velmora-sample"));
    } else {
      return RefuseUsage("unknown option '" + argument + "'");
    }
  }
  if (folders.size() != 1) {
    return RefuseUsage(folders.empty() ? "no folder given" : "one folder only");
  }
  std::string name = folders[0] + "/kovra.dat";
  if (PathTaken(name)) {
    std::printf("%s is there already; left as it is\n", name.c_str());
    return 0;
  }
  // A base that appeared meanwhile is opened by the create, never cut: one
  // that holds anything is left as it is.
  FileHandle file;
  ErrorNumber error = FileCreate(file, name);
  if (error == ErrorNumber::kNone && file.length > 0) {
    (void)FileClose(file);  // only looked at: nothing of it to lose
    std::printf("%s is there already; left as it is\n", name.c_str());
    return 0;
  }
  if (error == ErrorNumber::kNone) {
    std::string base = SampleBase(SampleTrains().size());
    error = FileWrite(file, base.data(), base.size());
    ErrorNumber close_error = FileClose(file);
    if (error == ErrorNumber::kNone) error = close_error;
    if (error != ErrorNumber::kNone) unlink(name.c_str());  // a cut-short base would stop velmora
  }
  if (error != ErrorNumber::kNone) {
    std::fprintf(stderr, "velmora-sample: cannot write %s (error %d)\n", name.c_str(),
                 ExitCodeOf(error));
    return 1;
  }
  std::printf("%s: %zu sample trains\n", name.c_str(), SampleTrains().size());
  return 0;
}
