#include "console/program_info.h"

#include <cstdio>

std::string VersionText(std::string_view program) {
  return std::string(program) + " " VELMORA_VERSION
                                "\n"
                                "Copyright (c) 2026 Velmora ticket office software\n"
                                "Released under the MIT licence.\n"
                                "There is NO WARRANTY, to the extent permitted by law.\n";
}

int PrintInfo(std::string_view text) {
  bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  // The flush reports what the buffer could not write; a write that failed
  // already is no reason to skip it.
  bool flushed = std::fflush(stdout) == 0;
  return written && flushed ? 0 : 1;
}
