/*
 * Cuts an input into a flag byte, two 16-bit lengths with the low byte first, and then both files'
 * bytes and the keys, each taken off the front of what remains. Any input splits: missing header
 * bytes count as 0, and a length past the end takes what is left.
 */
#include "fuzz/session_input.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr size_t kHeaderBytes = 5;
constexpr size_t kMaxKeys = 2000;  // keeps every run short

uint8_t HeaderByte(std::string_view input, size_t at) {
  return at < input.size() ? static_cast<uint8_t>(input[at]) : 0;
}

std::string_view Take(std::string_view& rest, size_t length) {
  std::string_view taken = rest.substr(0, std::min(length, rest.size()));
  rest.remove_prefix(taken.size());
  return taken;
}

}  // namespace

SessionInput SplitSessionInput(std::string_view input) {
  uint8_t flags = HeaderByte(input, 0);
  size_t dat_length = HeaderByte(input, 1) | HeaderByte(input, 2) << 8;
  size_t txt_length = HeaderByte(input, 3) | HeaderByte(input, 4) << 8;
  std::string_view rest = input.substr(std::min(kHeaderBytes, input.size()));
  SessionInput session;
  std::string_view dat = Take(rest, dat_length);
  std::string_view txt = Take(rest, txt_length);
  // The bytes were taken whatever the flag says, so changing it does not shift the keys.
  if (flags & 1) session.dat = std::string(dat);
  if (flags & 2) session.txt = std::string(txt);
  session.dat_read_only = (flags & 1) && (flags & 4);
  session.txt_read_only = (flags & 2) && (flags & 8);
  session.keys = std::string(Take(rest, kMaxKeys));
  return session;
}
