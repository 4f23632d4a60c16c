#include "bench/peak_memory.h"

#include <fstream>
#include <string>

namespace {

// One "Name:   N kB" line of /proc/self/status.
long StatusKib(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string name;
  long kib = 0;
  while (status >> name) {
    if (name == field + ":") {
      status >> kib;
      return kib;
    }
  }
  return 0;
}

}  // namespace

long ResetPeakMemory() {
  std::ofstream("/proc/self/clear_refs") << "5";  // 5: reset the peak
  return StatusKib("VmRSS");
}

long PeakMemoryKib() { return StatusKib("VmHWM"); }
