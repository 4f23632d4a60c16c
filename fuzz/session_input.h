// How one fuzz input becomes a whole program run: the two files in the
// folder and the keys typed.
//
//   byte 0      flags: 1 kovra.dat is there, 2 kovra.txt is there,
//               4 kovra.dat is read-only, 8 kovra.txt is read-only
//   bytes 1, 2  length of kovra.dat, low byte first
//   bytes 3, 4  length of kovra.txt, low byte first
//   then the bytes of kovra.dat, those of kovra.txt (each cut short where
//   the input ends), and the keys, one a byte, at most 2000.
#ifndef VELMORA_FUZZ_SESSION_INPUT_H_
#define VELMORA_FUZZ_SESSION_INPUT_H_

#include <optional>
#include <string>
#include <string_view>

struct SessionInput {
  std::optional<std::string> dat;  // none: no kovra.dat
  std::optional<std::string> txt;  // none: no kovra.txt
  bool dat_read_only = false;      // only for a file that is there
  bool txt_read_only = false;
  std::string keys;
};

SessionInput SplitSessionInput(std::string_view input);

#endif  // VELMORA_FUZZ_SESSION_INPUT_H_
