#include "console/terminal/terminal_device.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <utility>

#include "console/platform/system_calls.h"
#include "console/terminal/window_rows.h"

namespace {

constexpr int kInputFd = STDIN_FILENO;
constexpr int kOutputFd = STDOUT_FILENO;

// What one read takes at most: keys piped in are read as the program needs
// them, a burst at a time.
constexpr size_t kBurstBytes = 256;

ErrorNumber WriteAll(const std::string& bytes) {
  size_t done = 0;
  return WriteFully(kOutputFd, bytes.data(), bytes.size(), done);
}

int64_t NowMs() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

ErrorNumber TerminalDevice::Start() {
  if (ErrorNumber error = session_.Start(); error != ErrorNumber::kNone) return error;
  LearnWindowSize();
  return ErrorNumber::kNone;
}

void TerminalDevice::LearnWindowSize() {
  struct winsize size {};
  if (ioctl(kOutputFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    columns_ = size.ws_col;
    rows_ = size.ws_row;
  }
}

// A new window size, or a continue after a stop, makes what the terminal
// shows unknown: the screen is drawn whole.
void TerminalDevice::TakeEvents() {
  TerminalEvents events = session_.TakeEvents();
  if (error_ == ErrorNumber::kNone) error_ = events.error;
  if (!events.resized && !events.continued) return;
  LearnWindowSize();
  front_.known = false;
  notice_shown_ = false;
}

// The first drawing turns autowrap off, with the terminal taken first so
// that every way out turns it on again; the last turns it on again itself,
// and a first that is the last takes nothing.
ErrorNumber TerminalDevice::Draw(const ScreenModel& screen, bool last) {
  std::string out;
  if (!autowrap_taken_) {
    if (ErrorNumber error = last ? ErrorNumber::kNone : session_.TakeTerminal();
        error != ErrorNumber::kNone) {
      return error;
    }
    if (!last) LearnWindowSize();  // a new size before the handlers came told no one
    out = session_.TakeAutowrap();
    autowrap_taken_ = true;
  }
  TakeEvents();
  if (output_in_doubt_) front_.known = false;
  if (columns_ >= kScreenColumns && rows_ >= kShortWindowRows) {
    int first_row = FirstRowShown(screen, rows_);
    if (first_row != first_row_shown_) {
      first_row_shown_ = first_row;
      front_.known = false;  // the rows move: drawn whole
    }
    out += rows_ >= kScreenRows ? RenderDiff(front_, screen)
                                : RenderDiff(front_, WindowView(screen, first_row));
  } else if (!notice_shown_) {
    // The screen is kept, not drawn, until the window is large enough again.
    std::string notice = "Please make this window at least 80 columns wide and 24 rows high.";
    notice.resize(std::min(notice.size(), static_cast<size_t>(columns_)));
    out += "\x1b[H\x1b[2J" + notice;  // cursor home, erase display, then the notice
    notice_shown_ = true;
  }
  for (; bells_rung_ < screen.bells; ++bells_rung_) out += '\a';
  if (last) out += session_.GiveAutowrapBack();
  ErrorNumber error = out.empty() ? ErrorNumber::kNone : WriteAll(out);
  if (output_in_doubt_ && error == ErrorNumber::kNone) {
    output_in_doubt_ = false;  // a false alarm: no more watching
    watch_output_ = false;
  }
  return error_ != ErrorNumber::kNone ? std::exchange(error_, ErrorNumber::kNone) : error;
}

ErrorNumber TerminalDevice::Show(const ScreenModel& screen) { return Draw(screen, false); }

ErrorNumber TerminalDevice::ShowLast(const ScreenModel& screen) { return Draw(screen, true); }

void TerminalDevice::Deliver(KeyQueue& keys) {
  while (delivered_ < decoded_.size() && !keys.full()) keys.push(decoded_[delivered_++]);
  if (delivered_ == decoded_.size()) {
    decoded_.clear();
    delivered_ = 0;
  }
}

// Waits for input or the output's news, for `timeout_ms` (-1 for as long as
// it takes), and reads one burst of keys for the decoder. The signals that bring news
// are let through only inside ppoll, so news that comes just before the
// wait still ends it.
TerminalDevice::Woken TerminalDevice::WaitForInput(int timeout_ms) {
  struct timespec timeout = {timeout_ms / 1000, timeout_ms % 1000 * 1000000L};
  struct pollfd fds[2] = {{kInputFd, POLLIN, 0}, {OutputWatched(), 0, 0}};
  int64_t start = NowMs();
  int ready = ppoll(fds, 2, timeout_ms < 0 ? nullptr : &timeout, session_.wait_mask());
  int poll_errno = errno;
  if (DecoderPending(decoder_)) {
    DecodeTimePassed(decoder_, static_cast<int>(NowMs() - start), decoded_);
  }
  if (ready < 0 && poll_errno == EINTR) return Woken::kBySignal;  // a handler ran: news, maybe
  if (ready > 0 && fds[1].revents != 0) {
    output_in_doubt_ = true;
    return Woken::kByOutput;
  }
  if (ready == 0) return Woken::kByTime;
  ReadBurst(ready > 0);
  return Woken::kByKeys;
}

// Reads one burst of keys for the decoder, where `readable`; none, or an
// input that fails or cannot be waited on, is its end.
void TerminalDevice::ReadBurst(bool readable) {
  char bytes[kBurstBytes];
  ssize_t n = readable ? read(kInputFd, bytes, sizeof bytes) : -1;
  if (n < 0 && readable && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {  // end of piped keys, or the terminal is gone
    DecodeEnd(decoder_, decoded_);
    input_ended_ = true;
  } else {
    DecodeBurst(decoder_, std::string_view(bytes, static_cast<size_t>(n)), decoded_);
  }
}

// Whether keys wait to be read, asked of the input as the count of its
// bytes, which a terminal answers without the wait for its own queue that a
// poll of it makes: tens of microseconds that a look would add to every
// answer. An input that cannot count has none for a look; the program then
// draws, and the wait that follows finds them.
bool TerminalDevice::KeysWaiting() {
  int count = 0;
  return ioctl(kInputFd, FIONREAD, &count) == 0 && count > 0;
}

// The output, while a wait watches it for an error or a hang-up; -1 once a
// false alarm stopped the watch.
int TerminalDevice::OutputWatched() const { return watch_output_ ? kOutputFd : -1; }

// How long a wait may last: as long as it takes, unless an escape sequence
// waits for its rest.
int TerminalDevice::WaitLimitMs() const {
  return DecoderPending(decoder_) ? std::max(1, kEscapeWaitMs - decoder_.waited_ms) : -1;
}

bool TerminalDevice::Pump(KeyQueue& keys, bool wait) {
  for (;;) {
    Deliver(keys);
    // A wait ends with the first key; a look takes all that has come, as far
    // as there is room, so that a break typed behind other keys is seen.
    if (!keys.empty() && (wait || keys.full())) return true;
    if (input_ended_) return !keys.empty();
    if (!wait) {
      // A look is over once nothing more has come. An input that counts no
      // bytes but that a watch found readable is at its end, or gone:
      // a read without waiting tells.
      if (KeysWaiting()) {
        ReadBurst(true);
      } else if (std::exchange(input_readable_, false)) {
        (void)WaitForInput(0);
      } else {
        return true;
      }
      continue;
    }
    if (session_.HasNews()) return true;  // brought by a handler outside the wait
    // The wait for the rest of an escape sequence is over at its time.
    Woken woken = WaitForInput(WaitLimitMs());
    if (woken == Woken::kBySignal || woken == Woken::kByOutput) return true;
  }
}

// The watch lets through the signals that bring news, which the terminal's
// handlers, taken first if no drawing has taken them yet, take in.
ErrorNumber TerminalDevice::Watch(bool room) {
  if (ErrorNumber error = session_.TakeTerminal(); error != ErrorNumber::kNone) return error;
  return watch_.Arm(room && !input_ended_ ? kInputFd : -1, OutputWatched(), *session_.wait_mask());
}

void TerminalDevice::Unwatch() { input_readable_ = watch_.Disarm(); }
