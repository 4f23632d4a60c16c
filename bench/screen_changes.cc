// What the built program sends its terminal for each screen change, seen
// from outside: it runs on an 80x25 pty, or with its keys and its screen on
// pipes, its keys are typed one at a time once it has gone quiet, and what
// it sends is run on the reference terminal. For each change, the bytes
// and write(2) calls it took (from /proc/PID/io; no change writes to a
// file), against the fewest bytes that any drawing could turn the picture
// before into the picture after with (tests/support).
//
//   bench_screen_changes VELMORA FOLDER pty|pipe   one JSON line for each change
//
// FOLDER holds the sample base (velmora-sample) and no ticket log.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/cp866.h"
#include "console/terminal/screen_diff.h"
#include "tests/support/fewest_bytes.h"
#include "tests/support/reference_terminal.h"

namespace {

constexpr int kQuietMs = 60;     // this long without a byte: the program waits for a key
constexpr int kAnswerMs = 5000;  // the longest the first byte of an answer may take

// The set-up and give-back sequences around the drawing, which the
// reference terminal does not take: autowrap off and on.
constexpr std::string_view kSetUp[] = {"\x1b[?7l", "\x1b[?7h"};

struct Program {
  pid_t pid;
  int keys;    // where its keys are typed
  int screen;  // where what it draws is read
};

void Run(const char* velmora, const char* folder) {
  if (chdir(folder) != 0) _exit(127);
  execl(velmora, velmora, static_cast<char*>(nullptr));
  _exit(127);
}

Program OnTerminal(const char* velmora, const char* folder) {
  struct winsize size {};
  size.ws_row = kScreenRows;
  size.ws_col = kScreenColumns;
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) Run(velmora, folder);
  return {pid, master, master};
}

Program OnPipes(const char* velmora, const char* folder) {
  int keys[2];
  int screen[2];
  if (pipe(keys) != 0 || pipe(screen) != 0) std::exit(1);
  pid_t pid = fork();
  if (pid == 0) {
    if (dup2(keys[0], STDIN_FILENO) < 0 || dup2(screen[1], STDOUT_FILENO) < 0) _exit(127);
    for (int fd : {keys[0], keys[1], screen[0], screen[1]}) close(fd);
    Run(velmora, folder);
  }
  close(keys[0]);
  close(screen[1]);
  return {pid, keys[1], screen[0]};
}

// What the program sends until it has been quiet for kQuietMs.
std::string ReadUntilQuiet(const Program& program) {
  std::string bytes;
  struct pollfd in = {program.screen, POLLIN, 0};
  while (poll(&in, 1, bytes.empty() ? kAnswerMs : kQuietMs) > 0) {
    char chunk[65536];
    ssize_t n = read(program.screen, chunk, sizeof chunk);
    if (n <= 0) break;
    bytes.append(chunk, static_cast<size_t>(n));
  }
  return bytes;
}

long WriteCalls(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string name;
  long count = 0;
  while (io >> name >> count) {
    if (name == "syscw:") return count;
  }
  return -1;
}

std::string WithoutSetUp(std::string bytes) {
  for (std::string_view sequence : kSetUp) {
    for (size_t at = bytes.find(sequence); at != std::string::npos; at = bytes.find(sequence)) {
      bytes.erase(at, sequence.size());
    }
  }
  return bytes;
}

// The terminal's picture as a screen of code page 866 bytes.
TerminalPicture PictureOf(const ReferenceTerminal& terminal, bool known) {
  TerminalPicture picture;
  picture.known = known;
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) {
      int byte = Cp866FromUnicode(terminal.cells[r][c]);
      picture.shown.cells[r][c] = static_cast<uint8_t>(byte < 0 ? '?' : byte);
    }
  }
  picture.shown.row = terminal.row;
  picture.shown.column = terminal.column;
  return picture;
}

std::string Escaped(std::string_view text) {
  std::string escaped;
  for (char c : text) escaped += c == '"' ? std::string("\\\"") : std::string(1, c);
  return escaped;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || (std::string_view(argv[3]) != "pty" && std::string_view(argv[3]) != "pipe")) {
    std::fprintf(stderr, "usage: %s VELMORA FOLDER pty|pipe\n", argv[0]);
    return 1;
  }
  // Each change: what it is, the keys typed before it (each drawn, not
  // counted) and the key that makes it. The 40 sample trains make two
  // full list pages and one of 4; train 752 has seats to book.
  const struct {
    const char* change;
    std::string_view lead, key;
  } kChanges[] = {
      {"menu at start-up", "", ""},
      {"full list page over the menu", "", "1"},
      {"list page over a list page", "", " "},
      {"last list page (4 rows) over a full page", "", " "},
      {"menu again after the list", "", " "},
      {"train number prompt under the menu", "", "3"},
      {"one typed key", "", "7"},
      {"Backspace at a field", "", "\x7f"},
      {"details screen over the menu", "752", "\r"},
      {"menu again after the details", "", " "},
      {"Sorry, no such train under the menu", "31", "\r"},
      {"menu over the menu still standing", "", " "},
      {"Personal data, the log created", "4752", "\r"},
      {"menu again after the booking", "Ann\r4510 1\r12\r", " "},
      {"Personal data, the log there", "4752", "\r"},
      {"menu again after the second booking", "Bob\r4510 2\r13\r", " "},
      {"entry form over the menu", "", "2"},
      {"one typed Cyrillic key", "", "\xd0\x9c"},  // М
  };
  Program program =
      std::string_view(argv[3]) == "pty" ? OnTerminal(argv[1], argv[2]) : OnPipes(argv[1], argv[2]);
  ReferenceTerminal terminal;
  for (auto& row : terminal.cells) row.fill(U' ');
  bool known = false;
  bool followed = true;
  auto type = [&](std::string_view keys) {
    if (!keys.empty() && write(program.keys, keys.data(), keys.size()) < 0) std::exit(1);
    std::string sent = ReadUntilQuiet(program);
    followed = TerminalApply(terminal, WithoutSetUp(sent)) && followed;
    known = true;
    return sent;
  };
  for (const auto& change : kChanges) {
    for (char key : change.lead) type(std::string_view(&key, 1));
    TerminalPicture before = PictureOf(terminal, known);
    long writes = WriteCalls(program.pid);
    std::string sent = WithoutSetUp(type(change.key));
    long writes_after = WriteCalls(program.pid);
    size_t fewest = FewestBytes(before, PictureOf(terminal, true).shown);
    std::printf(
        "{\"change\": \"%s\", \"bytes\": %zu, \"fewest\": %zu, \"writes\": %ld, "
        "\"followed\": %s}\n",
        Escaped(change.change).c_str(), sent.size(), fewest, writes_after - writes,
        followed ? "true" : "false");
  }
  kill(program.pid, SIGKILL);
  waitpid(program.pid, nullptr, 0);
  close(program.keys);
  if (program.screen != program.keys) close(program.screen);
  return 0;
}
