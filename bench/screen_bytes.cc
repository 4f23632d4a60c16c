// The bytes sent to the terminal for the program's own screens, against the
// characters those screens put on it. The program runs on a console that
// draws every screen it is shown with RenderDiff, as the real terminal
// does, and notes at each wait for a key the bytes sent so far and what the
// operator then sees.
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
#include "bench/base_folders.h"
#include "console/platform/console_device.h"
#include "console/platform/cp866.h"
#include "console/platform/screen_diff.h"
#include "trains/train_file.h"

namespace {

constexpr size_t kSampleRecords = 40;

// Bytes sent, and of them those of escape sequences (cursor moves, the
// erase at start-up) and those of blanks.
struct BytesSent {
  size_t total = 0;
  size_t escapes = 0;
  size_t blanks = 0;
};

void CountBytes(std::string_view out, BytesSent& sent) {
  sent.total += out.size();
  bool in_escape = false;
  for (char c : out) {
    if (c == '\x1b') in_escape = true;
    if (in_escape)
      ++sent.escapes;
    else if (c == ' ')
      ++sent.blanks;
    if (in_escape && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) in_escape = false;
  }
}

struct KeyWait {
  BytesSent sent;  // since the start
  ScreenModel seen;
};

class DrawingDevice : public ConsoleDevice {
 public:
  // With `piped`, every key is there from the start, as when the keys are
  // piped in; otherwise each comes only when the program waits for one.
  DrawingDevice(std::string_view keys, bool piped)
      : keys_(keys.begin(), keys.end()), piped_(piped) {}

  int Show(const ScreenModel& screen) override {
    std::string out = RenderDiff(front_, screen);
    ++shows;
    if (!out.empty()) ++writes;
    CountBytes(out, sent_);
    return 0;
  }

  bool Pump(std::deque<int>& keys, bool wait) override {
    if (wait) waits.push_back({sent_, front_.shown});
    if (keys_.empty()) return false;
    size_t count = piped_ ? keys_.size() : wait ? 1 : 0;
    for (size_t i = 0; i < count; ++i) {
      keys.push_back(static_cast<unsigned char>(keys_.front()));
      keys_.pop_front();
    }
    return true;
  }

  int shows = 0;   // each one write statement, or a screen shown for a key
  int writes = 0;  // the ones that sent bytes: one write(2) each on a terminal
  std::vector<KeyWait> waits;

 private:
  std::deque<char> keys_;
  bool piped_;
  TerminalPicture front_;  // unknown at first, as a terminal at start-up
  BytesSent sent_;
};

// The whole program on `device` over the sample base, start-up to stop.
void RunProgram(DrawingDevice& device) {
  if (chdir(BaseFolder(kSampleRecords).c_str()) != 0) return;
  RunVelmora(device);
  if (TrainFile.file.fd >= 0) FileClose(TrainFile.file);  // as the process end would
}

// The characters a drawing put on the screen: on each row that changed,
// the text from its first changed cell to its last non-blank one, blanks
// between words included, as the program wrote it. Their glyphs in UTF-8
// are the least that a terminal can be sent for them.
struct CharactersPut {
  int count = 0;
  size_t utf8_bytes = 0;
};

CharactersPut ChangedCharacters(const ScreenModel& before, const ScreenModel& after) {
  CharactersPut put;
  std::string glyphs;
  for (int row = 0; row < kScreenRows; ++row) {
    const auto& cells = after.cells[row];
    int first = 0;
    while (first < kScreenColumns && cells[first] == before.cells[row][first]) ++first;
    int end = kScreenColumns;
    while (end > first && cells[end - 1] == ' ') --end;
    for (int column = first; column < end; ++column) {
      ++put.count;
      AppendGlyphUtf8(glyphs, cells[column]);
    }
  }
  put.utf8_bytes = glyphs.size();
  return put;
}

// The drawing between the last two waits for a key of a run with `keys`
// (from the start when the run waits only once).
void ReportDrawing(const char* drawing, std::string_view keys) {
  DrawingDevice device(keys, false);
  RunProgram(device);
  const std::vector<KeyWait>& waits = device.waits;
  KeyWait start{BytesSent(), ScreenModel()};
  const KeyWait& before = waits.size() >= 2 ? waits[waits.size() - 2] : start;
  const KeyWait& after = waits.back();
  CharactersPut put = ChangedCharacters(before.seen, after.seen);
  std::printf(
      "{\"drawing\": \"%s\", \"bytes\": %zu, \"escape_bytes\": %zu, \"blank_bytes\": %zu, "
      "\"characters\": %d, \"utf8_bytes\": %zu}\n",
      drawing, after.sent.total - before.sent.total, after.sent.escapes - before.sent.escapes,
      after.sent.blanks - before.sent.blanks, put.count, put.utf8_bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--statements") {
    DrawingDevice device(argv[2], true);
    RunProgram(device);
    std::printf("{\"statements\": %d, \"drawing_writes\": %d}\n", device.shows, device.writes);
    return 0;
  }
  ReportDrawing("menu at start-up", "");
  ReportDrawing("full list page over the menu", "1");
  ReportDrawing("one typed key", "31");
  ReportDrawing("one typed Cyrillic key",
                "2"
                "1\r"
                "\x8c");  // М, 0x8C in code page 866
  return 0;
}
