/*
 * Makes the base for a record count on the first request and remembers its folder by that count,
 * so later requests only look it up.
 */
#include "bench/base_folders.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

#include "tools/sample_trains.h"

namespace {

struct BaseFolders {
  std::string root;
  std::map<size_t, std::string> by_size;

  BaseFolders() {
    char name[] = "/tmp/velmora-bench-XXXXXX";
    if (mkdtemp(name) == nullptr) throw std::runtime_error("no temporary folder");
    root = name;
  }
  ~BaseFolders() { std::filesystem::remove_all(root); }
};

// Built on the first call; its destructor at normal exit removes the whole tree.
BaseFolders& Folders() {
  static BaseFolders folders;
  return folders;
}

}  // namespace

const std::string& BaseFolder(size_t records) {
  BaseFolders& folders = Folders();
  // A new entry starts with an empty path, filled in below: 40 gives root/40. Map nodes never
  // move, so returned references stay valid as sizes are added.
  auto [at, made] = folders.by_size.try_emplace(records);
  if (made) {
    at->second = folders.root + "/" + std::to_string(records);
    std::filesystem::create_directory(at->second);
    std::ofstream(at->second + "/kovra.dat", std::ios::binary) << SampleBase(records);
  }
  return at->second;
}
