// A test's own console and folder: keys are queued on a scripted device, the
// program runs in a fresh temporary folder, and a stop comes back as its
// exit code.
#ifndef VELMORA_TESTS_UNIT_CONSOLE_FIXTURE_H_
#define VELMORA_TESTS_UNIT_CONSOLE_FIXTURE_H_

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "console/platform/check_place.h"
#include "console/platform/error_number.h"
#include "tests/support/scripted_device.h"

inline constexpr int kReturned = -1;

// gtest shows an error number as the number it is.
inline void PrintTo(ErrorNumber error, std::ostream* os) { *os << ExitCodeOf(error); }

// The place of a check that a test makes itself, not one of the program's.
inline constexpr CheckPlace kInTest{0xFFFF, 0xFFFF};

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs `body` to its end or to a stop; gives the stop's exit code, or
  // kReturned when it returned. When it returns, the screen is drawn, as
  // the next drawing point of its caller would draw it.
  int Run(const std::function<void()>& body);

  // The whole program, start-up to exit, as from the command line.
  int RunProgram();

  // Row `row` of the screen as last shown, as UTF-8 glyphs, trailing blanks
  // dropped.
  std::string Row(int row) const;
  // Rows 1 to `count`, for comparing a screen's top as a whole.
  std::vector<std::string> Rows(int count) const;

  // A fresh start after a stop, as a new run of the program would have:
  // files closed, no failure pending, no input line, no keys left over, a
  // blank screen.
  void Restart();

  static void WriteFile(const std::string& name, const std::string& bytes);
  static std::string ReadFile(const std::string& name);
  static bool Exists(const std::string& name);

  ScriptedDevice device;
  std::string folder;

 private:
  std::string previous_folder_;
};

#endif  // VELMORA_TESTS_UNIT_CONSOLE_FIXTURE_H_
