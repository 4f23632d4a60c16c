// What a fuzz target does when something that must hold for every input
// does not: name it and abort, so that libFuzzer keeps the input.
#ifndef VELMORA_FUZZ_FUZZ_CHECK_H_
#define VELMORA_FUZZ_FUZZ_CHECK_H_

#include <cstdio>
#include <cstdlib>

inline void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "velmora fuzz: broken: %s\n", what);
  std::abort();
}

#endif  // VELMORA_FUZZ_FUZZ_CHECK_H_
