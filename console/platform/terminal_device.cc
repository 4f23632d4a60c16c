#include "console/platform/terminal_device.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <utility>
#include <vector>

#include "console/platform/file_services.h"
#include "console/platform/window_rows.h"

namespace {

constexpr int kInputFd = STDIN_FILENO;
constexpr int kOutputFd = STDOUT_FILENO;

// The DOS device error "write fault": the screen's output is gone (EPIPE).
constexpr int kErrorWriteFault = 160;

int WriteAll(const std::string& bytes) {
  size_t done = 0;
  int error = WriteFully(kOutputFd, bytes.data(), bytes.size(), done);
  if (error == EPIPE) return kErrorWriteFault;
  return error == 0 ? 0 : FileErrorNumber(error);
}

int64_t NowMs() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

TerminalDevice::TerminalDevice() : error_(session_.error()) {
  LearnWindowSize();
  unsent_ = session_.TakeAutowrap();
}

// What a failed write here could report has no one left to hear it.
TerminalDevice::~TerminalDevice() { (void)Draw(); }

int TerminalDevice::Show(const ScreenModel& screen) {
  back_ = screen;
  int error = Draw();
  return error_ != 0 ? std::exchange(error_, 0) : error;
}

void TerminalDevice::LearnWindowSize() {
  struct winsize size {};
  if (ioctl(kOutputFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    columns_ = size.ws_col;
    rows_ = size.ws_row;
  }
}

// A new window size, or a continue after a stop, makes what the terminal
// shows unknown. True when the screen must be drawn again.
bool TerminalDevice::TakeEvents() {
  TerminalEvents events = session_.TakeEvents();
  if (error_ == 0) error_ = events.error;
  if (!events.resized && !events.continued) return false;
  LearnWindowSize();
  front_.known = false;
  notice_shown_ = false;
  return true;
}

int TerminalDevice::Draw() {
  TakeEvents();
  std::string out = std::move(unsent_);
  unsent_.clear();
  if (columns_ >= kScreenColumns && rows_ >= kShortWindowRows) {
    int first_row = FirstRowShown(back_, rows_);
    if (first_row != first_row_shown_) {
      first_row_shown_ = first_row;
      front_.known = false;  // the rows move: drawn whole
    }
    ScreenModel shown = rows_ >= kScreenRows ? back_ : WindowView(back_, first_row);
    out += RenderDiff(front_, shown);
  } else if (!notice_shown_) {
    // The screen is kept, not drawn, until the window is large enough again.
    std::string notice = "Please make this window at least 80 columns wide and 25 rows high.";
    notice.resize(std::min(notice.size(), static_cast<size_t>(columns_)));
    out += "\x1b[H\x1b[2J" + notice;  // cursor home, erase display, then the notice
    notice_shown_ = true;
  }
  for (; bells_rung_ < back_.bells; ++bells_rung_) out += '\a';
  return out.empty() ? 0 : WriteAll(out);
}

// Each read is one burst for the decoder. The wake-up pipe is polled beside
// the keyboard, so that news from a signal handler that comes just before
// the wait ends it.
bool TerminalDevice::Pump(std::deque<int>& keys, bool wait) {
  std::vector<int> decoded;
  while (!input_ended_) {
    // Waiting, the operator sees the cursor where the next key goes.
    if (TakeEvents() || (wait && decoded.empty())) {
      int error = Draw();
      if (error_ == 0) error_ = error;
    }
    int timeout = 0;
    if (wait && decoded.empty()) {
      timeout = DecoderPending(decoder_) ? std::max(1, kEscapeWaitMs - decoder_.waited_ms) : -1;
    }
    struct pollfd fds[2] = {{kInputFd, POLLIN, 0}, {session_.wake_fd(), POLLIN, 0}};
    int64_t start = NowMs();
    int ready = poll(fds, session_.wake_fd() >= 0 ? 2 : 1, timeout);
    int poll_errno = errno;
    if (DecoderPending(decoder_)) {
      DecodeTimePassed(decoder_, static_cast<int>(NowMs() - start), decoded);
    }
    if (ready < 0 && poll_errno == EINTR) continue;
    if (ready > 0 && fds[1].revents != 0) session_.ClearWake();
    if (ready >= 0 && fds[0].revents == 0) {
      if (ready == 0 && timeout == 0) break;
      continue;
    }
    char bytes[4096];
    ssize_t n = ready < 0 ? -1 : read(kInputFd, bytes, sizeof bytes);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {  // end of piped keys, or the terminal is gone
      DecodeEnd(decoder_, decoded);
      input_ended_ = true;
      break;
    }
    DecodeBurst(decoder_, std::string_view(bytes, static_cast<size_t>(n)), decoded);
    // A read that did not fill the buffer took all that had come: the keys
    // go to the program at once, without another look.
    if (!decoded.empty() && static_cast<size_t>(n) < sizeof bytes) break;
  }
  keys.insert(keys.end(), decoded.begin(), decoded.end());
  return !decoded.empty() || !input_ended_;
}
