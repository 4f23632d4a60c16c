// A set of the columns of one screen row, in two words: what the drawing
// knows of a row (the cells that differ, those not blank) and asks of it
// (the first, the last, how many) without going cell by cell.
#ifndef VELMORA_CONSOLE_PLATFORM_ROW_COLUMNS_H_
#define VELMORA_CONSOLE_PLATFORM_ROW_COLUMNS_H_

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "console/platform/screen_model.h"

// Bit c - 1 stands for column c.
struct Columns {
  uint64_t low = 0;   // columns 1..64
  uint64_t high = 0;  // columns 65..80

  // Columns `from` and on.
  static Columns From(int from) {
    if (from > kScreenColumns) return {};
    if (from > 64) return {0, ~uint64_t{0} << (from - 65) & kHighRow};
    return {~uint64_t{0} << (from - 1), kHighRow};
  }
  Columns operator&(Columns o) const { return {low & o.low, high & o.high}; }
  Columns operator|(Columns o) const { return {low | o.low, high | o.high}; }
  Columns operator~() const { return {~low, ~high & kHighRow}; }
  bool Empty() const { return low == 0 && high == 0; }
  int Count() const { return __builtin_popcountll(low) + __builtin_popcountll(high); }
  // The first column in the set from `from` on; 0: none.
  int First(int from = 1) const {
    Columns rest = *this & From(from);
    if (rest.low != 0) return __builtin_ctzll(rest.low) + 1;
    if (rest.high != 0) return __builtin_ctzll(rest.high) + 65;
    return 0;
  }
  // The last column in the set; 0: none.
  int Last() const {
    if (high != 0) return 128 - __builtin_clzll(high);
    if (low != 0) return 64 - __builtin_clzll(low);
    return 0;
  }

  static constexpr uint64_t kHighRow = (uint64_t{1} << (kScreenColumns - 64)) - 1;
};

// Of 8 bytes as one word, those that are not zero: bit i for byte i.
static_assert(std::endian::native == std::endian::little, "bytes are loaded into words in order");
inline uint64_t NonZeroBytes(uint64_t bytes) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  uint64_t high = (bytes | ((bytes & kLow7) + kLow7)) & ~kLow7;  // the top bit of each byte
  return ((high >> 7) * 0x0102040810204080ULL) >> 56;            // gathered into one byte
}

// The columns where the 80 cells of a row differ from `others`.
inline Columns DifferingColumns(const std::array<uint8_t, kScreenColumns>& cells,
                                const std::array<uint8_t, kScreenColumns>& others) {
  Columns columns;
  for (int word = 0; word < kScreenColumns / 8; ++word) {
    uint64_t a;
    uint64_t b;
    std::memcpy(&a, cells.data() + word * 8, 8);
    std::memcpy(&b, others.data() + word * 8, 8);
    uint64_t bits = NonZeroBytes(a ^ b);
    if (word < 8) {
      columns.low |= bits << (word * 8);
    } else {
      columns.high |= bits << ((word - 8) * 8);
    }
  }
  return columns;
}

#endif  // VELMORA_CONSOLE_PLATFORM_ROW_COLUMNS_H_
