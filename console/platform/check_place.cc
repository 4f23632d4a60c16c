#include "console/platform/check_place.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace {

// A number for a source file that stays the same wherever the tree is built:
// FNV-1a of its base name, folded to 16 bits.
uint16_t SourceFileNumber(std::string_view path) {
  std::string_view base = path.substr(path.find_last_of('/') + 1);
  uint32_t hash = 2166136261u;
  for (char c : base) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
  return static_cast<uint16_t>(hash ^ (hash >> 16));
}

}  // namespace

std::string CheckLocation(const CheckPlace& where) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", SourceFileNumber(where.file),
                static_cast<unsigned>(where.line & 0xFFFF));
  return text;
}
