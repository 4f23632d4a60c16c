/*
 * Gives each test a fresh temporary folder as its working directory and a scripted console, and
 * takes the folder away afterwards. SetUp enters the folder before Restart resets the program, so
 * names without a path are looked up there. Run turns a ProgramStop into its exit code, and Row
 * reads back what the device was last shown.
 */
#include "tests/unit/console_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/main_menu.h"
#include "app/program_state.h"
#include "console/terminal/console.h"
#include "console/terminal/cp866.h"
#include "console/terminal/terminal_encoding.h"
#include "tests/support/screen_rows.h"

void ConsoleTest::SetUp() {
  previous_folder_ = std::filesystem::current_path();
  char name[] = "/tmp/velmora-test-XXXXXX";
  // mkdtemp fills in the six X's in place, so the name must be a writable array and is read only
  // after the call.
  ASSERT_NE(mkdtemp(name), nullptr);
  folder = name;
  ASSERT_EQ(chdir(folder.c_str()), 0);
  Restart();
}

void ConsoleTest::Restart() {
  device.ForgetKeys();
  ResetProgram(device);
}

void ConsoleTest::TearDown() {
  CloseProgramFiles();
  ASSERT_EQ(chdir(previous_folder_.c_str()), 0);
  // remove_all needs the owner's write and search rights on the folder, which a test may have
  // taken away.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  std::filesystem::remove_all(folder);
}

int ConsoleTest::Run(const std::function<void()>& body) {
  try {
    body();
    DrawScreen(kInTest);  // as the caller's next drawing point would
  } catch (const ProgramStop& stop) {
    return stop.exit_code;
  }
  return kReturned;
}

int ConsoleTest::RunProgram() { return RunVelmora(device); }

std::string ConsoleTest::Row(int row) const {
  std::string glyphs;
  for (char c : ScreenRowText(device.shown, row)) {
    kUtf8.append(glyphs, Cp866Glyph(static_cast<uint8_t>(c)));
  }
  return glyphs;
}

std::vector<std::string> ConsoleTest::Rows(int count) const {
  std::vector<std::string> rows;
  for (int row = 1; row <= count; ++row) rows.push_back(Row(row));
  return rows;
}

void ConsoleTest::WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

std::string ConsoleTest::ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool ConsoleTest::Exists(const std::string& name) { return std::filesystem::exists(name); }
