// The name of a parameterised test's case in the test's full name, made of
// the description the case carries, so that a failure, the test list and a
// rerun with --gtest_filter or ctest -R name the case and not the bytes of
// its parameter. GoogleTest takes only letters, digits and underscores in a
// name, so each run of other characters becomes one underscore; two cases
// whose names come out the same are refused by GoogleTest when it starts.
#ifndef VELMORA_TESTS_UNIT_CASE_NAME_H_
#define VELMORA_TESTS_UNIT_CASE_NAME_H_

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

inline std::string CaseIdentifier(std::string_view description) {
  std::string name;
  bool gap = false;
  for (unsigned char c : description) {
    if (std::isalnum(c) == 0) {
      gap = !name.empty();
      continue;
    }
    if (gap) name += '_';
    gap = false;
    name += static_cast<char>(c);
  }
  return name;
}

// For INSTANTIATE_TEST_SUITE_P over cases that have a `name`.
struct NamedByCase {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return CaseIdentifier(info.param.name);
  }
};

#endif  // VELMORA_TESTS_UNIT_CASE_NAME_H_
