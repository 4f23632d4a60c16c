// velmora-sample FOLDER: puts a sample base of trains, kovra.dat, into
// FOLDER, so that a first run of velmora there has trains to list, look up
// and book. A kovra.dat already there is the operator's own and is never
// touched.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "console/platform/file_services.h"
#include "tools/sample_trains.h"

namespace {

bool PathTaken(const std::string& name) {
  struct stat info;
  return lstat(name.c_str(), &info) == 0;  // a dangling link counts too
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velmora-sample FOLDER\n");
    return 2;
  }
  std::string name = std::string(argv[1]) + "/kovra.dat";
  if (PathTaken(name)) {
    std::printf("%s is there already; left as it is\n", name.c_str());
    return 0;
  }
  // A base that appeared meanwhile is opened by the create, never cut: one
  // that holds anything is left as it is.
  FileHandle file;
  ErrorNumber error = FileCreate(file, name);
  if (error == ErrorNumber::kNone && file.length > 0) {
    FileClose(file);
    std::printf("%s is there already; left as it is\n", name.c_str());
    return 0;
  }
  if (error == ErrorNumber::kNone) {
    std::string base = SampleBase(SampleTrains().size());
    error = FileWrite(file, base.data(), base.size());
    if (error != ErrorNumber::kNone) unlink(name.c_str());  // a cut-short base would stop velmora
    FileClose(file);
  }
  if (error != ErrorNumber::kNone) {
    std::fprintf(stderr, "velmora-sample: cannot write %s (error %d)\n", name.c_str(),
                 ExitCodeOf(error));
    return 1;
  }
  std::printf("%s: %zu sample trains\n", name.c_str(), SampleTrains().size());
  return 0;
}
