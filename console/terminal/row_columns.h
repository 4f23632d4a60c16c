// A set of the columns of one screen row, in two words: what the drawing
// knows of a row (the cells that differ, those not blank, those glyphed)
// and asks of it (the first, the last, how many) without going cell by cell.
#ifndef VELMORA_CONSOLE_TERMINAL_ROW_COLUMNS_H_
#define VELMORA_CONSOLE_TERMINAL_ROW_COLUMNS_H_

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "console/terminal/screen_model.h"

// Bit c - 1 stands for column c.
struct Columns {
  uint64_t low = 0;   // columns 1..64
  uint64_t high = 0;  // columns 65..80

  // Columns `from` and on; all of them from 1 or less.
  static Columns From(int from) {
    if (from > kScreenColumns) return {};
    if (from > 64) return {0, ~uint64_t{0} << (from - 65) & kHighRow};
    return {from > 1 ? ~uint64_t{0} << (from - 1) : ~uint64_t{0}, kHighRow};
  }
  // Columns `from` up to `to`, `to` left out.
  static Columns Between(int from, int to) { return From(from) & ~From(to); }
  // The columns `by` (1..63) after, or before, those in the set.
  Columns Plus(int by) const { return {low << by, (high << by | low >> (64 - by)) & kHighRow}; }
  Columns Minus(int by) const { return {low >> by | high << (64 - by), high >> by}; }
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

using RowCells = std::array<uint8_t, kScreenColumns>;

// The columns of a row where `test` holds: given 8 cells of `cells` and
// the same 8 of `others` as words, the first cell in the lowest byte, it
// sets the top bit of each byte where it does.
template <typename Test>
Columns ColumnsWhere(const RowCells& cells, const RowCells& others, Test test) {
  static_assert(std::endian::native == std::endian::little, "cells are loaded into words in order");
  Columns columns;
  for (int word = 0; word < kScreenColumns / 8; ++word) {
    uint64_t a;
    uint64_t b;
    std::memcpy(&a, cells.data() + word * 8, 8);
    std::memcpy(&b, others.data() + word * 8, 8);
    uint64_t bits = ((test(a, b) >> 7) * 0x0102040810204080ULL) >> 56;  // a bit a byte
    (word < 8 ? columns.low : columns.high) |= bits << (word % 8 * 8);
  }
  return columns;
}

inline constexpr uint64_t kTopBits = 0x8080808080808080ULL;

// The columns where the 80 cells of a row differ from `others`.
inline Columns DifferingColumns(const RowCells& cells, const RowCells& others) {
  return ColumnsWhere(cells, others, [](uint64_t a, uint64_t b) {
    uint64_t bytes = a ^ b;
    return (bytes | ((bytes & ~kTopBits) + ~kTopBits)) & kTopBits;  // top bit: not zero
  });
}

// The columns of a row whose byte is no printable ASCII character, 32..126.
inline Columns UnprintableColumns(const RowCells& cells) {
  return ColumnsWhere(cells, cells, [](uint64_t bytes, uint64_t /*same*/) {
    uint64_t low = bytes & ~kTopBits;                       // no carry between bytes below
    uint64_t below_blank = ~(low + 0x6060606060606060ULL);  // top bit: under 32
    uint64_t delete_byte = low + 0x0101010101010101ULL;     // top bit: 127
    return (bytes | below_blank | delete_byte) & kTopBits;
  });
}

#endif  // VELMORA_CONSOLE_TERMINAL_ROW_COLUMNS_H_
