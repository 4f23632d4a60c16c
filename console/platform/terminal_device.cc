#include "console/platform/terminal_device.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <utility>
#include <vector>

#include "console/platform/file_services.h"

namespace {

constexpr int kInputFd = STDIN_FILENO;
constexpr int kOutputFd = STDOUT_FILENO;

// The terminal as it was found, for every way out, signal handlers included.
struct termios saved_modes;
bool modes_saved = false;
volatile sig_atomic_t output_taken = 0;  // autowrap is off and must come back
volatile sig_atomic_t window_changed = 0;

// Autowrap back on (DECAWM), for the shell that follows.
constexpr char kResetOutput[] = "\x1b[?7h";

const int kFatalSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGSEGV,
                             SIGBUS,  SIGILL, SIGFPE,  SIGABRT};

void RestoreTerminal() {
  if (output_taken) {
    output_taken = 0;
    ssize_t ignored = write(kOutputFd, kResetOutput, sizeof kResetOutput - 1);
    (void)ignored;
  }
  if (modes_saved) tcsetattr(kInputFd, TCSAFLUSH, &saved_modes);  // drops unread keys too
}

// Only async-signal-safe work: give the terminal back, then die of the same
// signal so the parent sees the real cause.
void OnFatalSignal(int signal_number) {
  RestoreTerminal();
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

void OnWindowChange(int) { window_changed = 1; }

void InstallHandlers() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnFatalSignal;
  for (int signal_number : kFatalSignals) sigaction(signal_number, &action, nullptr);
  action.sa_handler = OnWindowChange;
  sigaction(SIGWINCH, &action, nullptr);  // no SA_RESTART: a waiting poll wakes up
}

void EnterRawMode() {
  if (!isatty(kInputFd) || tcgetattr(kInputFd, &saved_modes) != 0) return;
  modes_saved = true;
  struct termios raw = saved_modes;
  // Every key as typed: no CR translation, no flow control, no signals from
  // Ctrl-C or Ctrl-Z, no echo, no line editing by the terminal.
  raw.c_iflag &= ~(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  raw.c_oflag &= ~OPOST;
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~(ECHO | ICANON | IEXTEN | ISIG);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(kInputFd, TCSAFLUSH, &raw);
}

int WriteAll(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(kOutputFd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return FileErrorNumber(n < 0 ? errno : EIO);
    done += static_cast<size_t>(n);
  }
  return 0;
}

int64_t NowMs() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

TerminalDevice::TerminalDevice() {
  InstallHandlers();
  EnterRawMode();
  LearnWindowSize();
  // Autowrap off (DECAWM), so a character in the last cell never scrolls;
  // sent with the first drawing.
  output_taken = 1;
  unsent_ = "\x1b[?7l";
}

TerminalDevice::~TerminalDevice() { RestoreTerminal(); }

int TerminalDevice::Show(const ScreenModel& screen) {
  back_ = screen;
  return Draw();
}

void TerminalDevice::LearnWindowSize() {
  struct winsize size {};
  if (ioctl(kOutputFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    columns_ = size.ws_col;
    rows_ = size.ws_row;
  }
}

int TerminalDevice::Draw() {
  if (window_changed) {
    window_changed = 0;
    LearnWindowSize();
    front_.known = false;
    notice_shown_ = false;
  }
  std::string out = std::move(unsent_);
  unsent_.clear();
  if (columns_ >= kScreenColumns && rows_ >= kScreenRows) {
    out += RenderDiff(front_, back_);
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

bool TerminalDevice::Pump(std::deque<int>& keys, bool wait) {
  std::vector<int> decoded;
  while (!input_ended_) {
    if (window_changed) Draw();
    int timeout = 0;
    if (wait && decoded.empty()) {
      timeout = DecoderPending(decoder_) ? std::max(1, kEscapeWaitMs - decoder_.waited_ms) : -1;
    }
    struct pollfd input = {kInputFd, POLLIN, 0};
    int64_t start = NowMs();
    int ready = poll(&input, 1, timeout);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      if (DecoderPending(decoder_)) {
        DecodeTimePassed(decoder_, static_cast<int>(NowMs() - start), decoded);
      }
      if (timeout == 0) break;
      continue;
    }
    char bytes[4096];  // one read is one burst of keys
    ssize_t n = ready < 0 ? -1 : read(kInputFd, bytes, sizeof bytes);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {  // end of piped keys, or the terminal is gone
      DecodeEnd(decoder_, decoded);
      input_ended_ = true;
      break;
    }
    DecodeBurst(decoder_, std::string_view(bytes, static_cast<size_t>(n)), decoded);
  }
  keys.insert(keys.end(), decoded.begin(), decoded.end());
  return !decoded.empty() || !input_ended_;
}
