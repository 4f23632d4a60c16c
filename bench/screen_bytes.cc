// The bytes sent to the terminal for the program's own screens, against the
// fewest bytes that any drawing could turn the terminal's picture into the
// next one with (tests/support/fewest_bytes.h). The program runs on a
// console that draws every screen it is shown with RenderDiff, as the real
// terminal does, and notes at each wait for a key the bytes and write(2)
// calls so far and the picture the operator then sees. A drawing is what
// happens between two waits.
//
//   bench_screen_bytes                 one JSON line for each drawing
//   bench_screen_bytes --statements K  one JSON line: the write statements
//                                      of a run with the keys K piped in, and
//                                      how many of them sent bytes
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "app/main_menu.h"
#include "app/program_state.h"
#include "bench/base_folders.h"
#include "console/platform/console_device.h"
#include "console/platform/screen_diff.h"
#include "tests/support/fewest_bytes.h"

namespace {

constexpr size_t kSampleRecords = 40;

struct KeyWait {
  size_t bytes;  // sent since the start
  int writes;    // write(2) calls since the start: drawings that sent bytes
  TerminalPicture seen;
};

class DrawingDevice : public ConsoleDevice {
 public:
  // With `piped`, every key is there from the start, as when the keys are
  // piped in; otherwise each comes only when the program waits for one.
  DrawingDevice(std::string_view keys, bool piped)
      : keys_(keys.begin(), keys.end()), piped_(piped) {}

  int Start() override { return 0; }

  // As the terminal device draws: at each drawing point, and at the waits
  // for a key the screen the operator then sees is noted.
  int Show(const ScreenModel& screen) override {
    ++shows;
    screen_ = screen;
    Send(RenderDiff(front_, screen_));
    return 0;
  }

  void Pause(int /*ms*/) override {}  // one window alone never waits

  bool Pump(KeyQueue& keys, bool wait) override {
    if (wait) waits.push_back({bytes_, writes_, front_});
    if (keys_.empty()) return false;
    size_t count = piped_ ? keys_.size() : wait ? 1 : 0;
    for (size_t i = 0; i < count && !keys.full(); ++i) {
      keys.push(static_cast<unsigned char>(keys_.front()));
      keys_.pop_front();
    }
    return true;
  }

  int shows = 0;  // each one write statement, or a screen shown for a key
  int writes() const { return writes_; }
  std::vector<KeyWait> waits;

 private:
  void Send(const std::string& out) {
    if (!out.empty()) ++writes_;
    bytes_ += out.size();
  }

  std::deque<char> keys_;
  bool piped_;
  ScreenModel screen_;
  TerminalPicture front_;  // unknown at first, as a terminal at start-up
  size_t bytes_ = 0;
  int writes_ = 0;
};

// The whole program on `device` over the sample base, start-up to stop.
void RunProgram(DrawingDevice& device) {
  if (chdir(BaseFolder(kSampleRecords).c_str()) != 0) return;
  RunVelmora(device);
  CloseProgramFiles();  // as the end of the process would
}

// The drawing between the last two waits for a key of a run with `keys`
// (from the start when the run waits only once).
void ReportDrawing(const char* drawing, std::string_view keys) {
  DrawingDevice device(keys, false);
  RunProgram(device);
  const std::vector<KeyWait>& waits = device.waits;
  const KeyWait start{0, 0, TerminalPicture()};
  const KeyWait& before = waits.size() >= 2 ? waits[waits.size() - 2] : start;
  const KeyWait& after = waits.back();
  std::printf("{\"drawing\": \"%s\", \"bytes\": %zu, \"fewest\": %zu, \"writes\": %d}\n", drawing,
              after.bytes - before.bytes, FewestBytes(before.seen, after.seen.shown),
              after.writes - before.writes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--statements") {
    DrawingDevice device(argv[2], true);
    RunProgram(device);
    std::printf("{\"statements\": %d, \"drawing_writes\": %d}\n", device.shows, device.writes());
    return 0;
  }
  // Each drawing: the keys that lead to it, one at a time as typed. The
  // list of the 40 sample trains has two full pages and one of 4 trains.
  ReportDrawing("menu at start-up", "");
  ReportDrawing("full list page over the menu", "1");
  ReportDrawing("next list page", "1 ");
  ReportDrawing("menu again after the list", "1   ");
  ReportDrawing("entry form over the menu", "2");
  ReportDrawing("details screen over the menu", "3752\r");
  ReportDrawing("menu again after the details", "3752\r ");
  ReportDrawing("no such train under the menu", "31\r");
  ReportDrawing("menu again over itself", "31\r ");
  ReportDrawing("Personal data screen", "4752\r");
  ReportDrawing("one typed key", "37");
  ReportDrawing("one typed Cyrillic key", "21\r\x8c");  // М, 0x8C in code page 866
  ReportDrawing("Backspace at a field", "37\b");
  return 0;
}
