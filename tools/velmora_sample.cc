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
  // The create itself refuses a file that appeared meanwhile, so even then
  // nothing is overwritten.
  FileHandle file;
  uint16_t error = FileCreate(file, name);
  if (error == 0) {
    std::string base = SampleBase(SampleTrains().size());
    error = FileWrite(file, base.data(), base.size());
    if (error != 0) unlink(name.c_str());  // a cut-short base would stop velmora
    FileClose(file);
  }
  if (error != 0) {
    std::fprintf(stderr, "velmora-sample: cannot write %s (error %u)\n", name.c_str(),
                 static_cast<unsigned>(error));
    return 1;
  }
  std::printf("%s: %zu sample trains\n", name.c_str(), SampleTrains().size());
  return 0;
}
