#include "console/terminal/row_columns.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> ColumnsOf(Columns columns) {
  std::vector<int> list;
  for (int column = columns.First(); column != 0; column = columns.First(column + 1)) {
    list.push_back(column);
  }
  return list;
}

// A row of blanks against one with bytes at the given columns: the word
// edges (8, 9, 64, 65) and both ends among them, and bytes whose low seven
// bits are 0 (128) or whose difference has only the top bit.
TEST(RowColumnsTest, DifferingColumnsAreTheColumnsOfTheBytesThatDiffer) {
  const struct {
    std::vector<int> columns;
    uint8_t byte;
  } cases[] = {
      {{}, 'x'},
      {{1}, 'x'},
      {{80}, 'x'},
      {{8, 9, 64, 65}, 'x'},
      {{1, 2, 3, 4, 5, 6, 7, 8, 72, 73, 79, 80}, 0x80},
      {{33, 40}, ' ' ^ 0x80},
      {{17}, 0xFF},
  };
  for (const auto& c : cases) {
    std::array<uint8_t, kScreenColumns> blank;
    blank.fill(' ');
    std::array<uint8_t, kScreenColumns> row = blank;
    for (int column : c.columns) row[column - 1] = c.byte;
    Columns differing = DifferingColumns(row, blank);
    EXPECT_EQ(ColumnsOf(differing), c.columns);
    EXPECT_EQ(differing.Count(), static_cast<int>(c.columns.size()));
    EXPECT_EQ(differing.Last(), c.columns.empty() ? 0 : c.columns.back());
  }
}

TEST(RowColumnsTest, FromCutsTheSetAtAColumn) {
  const Columns all = ~Columns();
  const struct {
    int from;
    int first, count;
  } cases[] = {{1, 1, 80}, {2, 2, 79}, {64, 64, 17}, {65, 65, 16}, {80, 80, 1}, {81, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ((all & Columns::From(c.from)).First(), c.first) << c.from;
    EXPECT_EQ(Columns::From(c.from).Count(), c.count) << c.from;
    EXPECT_EQ((~Columns::From(c.from)).Count(), 80 - c.count) << c.from;
  }
}

}  // namespace
