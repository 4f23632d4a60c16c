#include "console/platform/terminal_session.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "console/platform/file_services.h"

namespace {

constexpr int kInputFd = STDIN_FILENO;
constexpr int kOutputFd = STDOUT_FILENO;

// Autowrap (DECAWM) on for the shell, and off while the program draws, so
// that a character in the last cell never scrolls.
constexpr char kAutowrapOn[] = "\x1b[?7h";
constexpr char kAutowrapOff[] = "\x1b[?7l";

// One change made for the program: how to undo it, and how to make it again
// after a stop (none for a change that a stop leaves in place). Signal
// handlers run both, so both are async-signal-safe.
struct UndoStep {
  void (*undo)();
  void (*redo)();
};

constexpr int kMaxSteps = 4;
UndoStep steps[kMaxSteps];
// The steps in force. Handlers read it, so it is a lock-free atomic, and it
// grows only once its step is written.
std::atomic<int> step_count{0};

std::atomic<bool> resized{false};
std::atomic<bool> continued{false};
std::atomic<int> redo_errno{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

struct termios saved_modes;  // as the keyboard was found
struct termios raw_modes;
// The terminal whose foreground the program must hold to take it again
// after a stop; -1 without one.
int terminal_fd = -1;
int wake_pipe[2] = {-1, -1};

// Writes a short prebuilt string, or nothing when the terminal takes no
// more output: a way out must not wait for a reader that is gone. Gives 0
// or the errno.
int WriteWithoutWaiting(const char* bytes, size_t size) {
  int flags = fcntl(kOutputFd, F_GETFL);
  if (flags < 0) return errno;
  int error = 0;
  if (fcntl(kOutputFd, F_SETFL, flags | O_NONBLOCK) != 0) return errno;
  if (write(kOutputFd, bytes, size) != static_cast<ssize_t>(size)) error = errno != 0 ? errno : EIO;
  fcntl(kOutputFd, F_SETFL, flags);
  return error;
}

// The undo steps ignore failures: on the way out nothing more can be done
// for the terminal. A failed redo is reported to the device.
void AutowrapBack() { WriteWithoutWaiting(kAutowrapOn, sizeof kAutowrapOn - 1); }

void AutowrapAgain() {
  if (int error = WriteWithoutWaiting(kAutowrapOff, sizeof kAutowrapOff - 1)) redo_errno = error;
}

void ModesBack() {
  tcsetattr(kInputFd, TCSANOW, &saved_modes);  // TCSANOW: never waits for output to drain
  tcflush(kInputFd, TCIFLUSH);                 // keys not read are not for the shell
}

void ModesRawAgain() {
  if (tcsetattr(kInputFd, TCSANOW, &raw_modes) != 0) redo_errno = errno;
}

void WakePipeClosed() {
  close(wake_pipe[0]);
  close(wake_pipe[1]);
}

void HandlersBack();

void PushStep(UndoStep step) {
  int count = step_count;
  if (count == kMaxSteps) return;  // a second session takes nothing more
  steps[count] = step;
  step_count = count + 1;
}

// Newest first. A step leaves the list only once undone, so a fatal signal
// during the way out undoes it again rather than not at all.
void UndoAll() {
  for (int i = step_count - 1; i >= 0; --i) {
    steps[i].undo();
    step_count = i;
  }
}

// The terminal handed over for a stop: the steps that SIGCONT makes again,
// newest first.
void UndoForStop() {
  for (int i = step_count - 1; i >= 0; --i) {
    if (steps[i].redo != nullptr) steps[i].undo();
  }
}

void RedoAfterStop() {
  for (int i = 0; i < step_count; ++i) {
    if (steps[i].redo != nullptr) steps[i].redo();
  }
}

void Wake() {
  char byte = 0;
  ssize_t ignored = write(wake_pipe[1], &byte, 1);  // a full pipe has the news already
  (void)ignored;
}

// After a stop, SIGSTOP's included: the shell had the terminal meanwhile, so
// its modes are taken again and its picture is unknown. A program continued
// in the background leaves the terminal to the shell; it is stopped again
// when it reads keys there, and continued again in the foreground.
void TakeTerminalAgain() {
  if (terminal_fd >= 0 && tcgetpgrp(terminal_fd) != getpgrp()) return;
  RedoAfterStop();
  continued = true;
  Wake();
}

// Gives the terminal back, then dies of the same signal so that the parent
// sees the real cause.
void OnFatalSignal(int signal_number) {
  UndoAll();
  signal(signal_number, SIG_DFL);
  raise(signal_number);  // delivered once this handler returns
}

// A stop from outside (kill -TSTP, or a read or mode change from the
// background): the terminal is given back and the process stops for real,
// here, until SIGCONT.
void OnStopSignal(int signal_number) {
  int saved_errno = errno;
  UndoForStop();
  struct sigaction stop {};
  struct sigaction ours;
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(signal_number, &stop, &ours);
  raise(signal_number);  // pending: it is blocked while its handler runs
  sigset_t self;
  sigemptyset(&self);
  sigaddset(&self, signal_number);
  sigprocmask(SIG_UNBLOCK, &self, nullptr);  // the stop happens here
  sigaction(signal_number, &ours, nullptr);
  TakeTerminalAgain();  // also when no stop came: an orphaned process group is never stopped
  errno = saved_errno;
}

void OnContinue(int /*signal_number*/) {
  int saved_errno = errno;
  TakeTerminalAgain();
  errno = saved_errno;
}

void OnResize(int /*signal_number*/) {
  int saved_errno = errno;
  resized = true;
  Wake();
  errno = saved_errno;
}

struct HandledSignal {
  int number;
  void (*handler)(int);
  struct sigaction old;
  bool installed;
};

// SIGPIPE is ignored, so that a write to an output that is gone fails with
// EPIPE and takes the failure stop like any failed write.
HandledSignal handled[] = {
    {SIGTERM, OnFatalSignal, {}, false}, {SIGHUP, OnFatalSignal, {}, false},
    {SIGQUIT, OnFatalSignal, {}, false}, {SIGINT, OnFatalSignal, {}, false},
    {SIGSEGV, OnFatalSignal, {}, false}, {SIGBUS, OnFatalSignal, {}, false},
    {SIGILL, OnFatalSignal, {}, false},  {SIGFPE, OnFatalSignal, {}, false},
    {SIGABRT, OnFatalSignal, {}, false}, {SIGTSTP, OnStopSignal, {}, false},
    {SIGTTIN, OnStopSignal, {}, false},  {SIGTTOU, OnStopSignal, {}, false},
    {SIGCONT, OnContinue, {}, false},    {SIGWINCH, OnResize, {}, false},
    {SIGPIPE, SIG_IGN, {}, false},
};

void HandlersBack() {
  for (const HandledSignal& entry : handled) {
    if (entry.installed) sigaction(entry.number, &entry.old, nullptr);
  }
}

// No handler runs inside another, so a stop never comes halfway through a
// continue. A signal that was ignored at start stays ignored, as a shell
// without job control or nohup asked.
int InstallHandlers() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  for (const HandledSignal& entry : handled) sigaddset(&action.sa_mask, entry.number);
  action.sa_flags = SA_RESTART;
  for (HandledSignal& entry : handled) {
    if (sigaction(entry.number, nullptr, &entry.old) != 0) return errno;
    if (entry.old.sa_handler == SIG_IGN) continue;
    action.sa_handler = entry.handler;
    if (sigaction(entry.number, &action, nullptr) != 0) return errno;
    entry.installed = true;
  }
  return 0;
}

int EnterRawMode() {
  if (tcgetattr(kInputFd, &saved_modes) != 0) return errno;
  raw_modes = saved_modes;
  // Every key as typed: no CR translation, no flow control, no signals from
  // Ctrl-C or Ctrl-Z, no echo, no line editing by the terminal.
  raw_modes.c_iflag &= ~(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  raw_modes.c_oflag &= ~OPOST;
  raw_modes.c_cflag |= CS8;
  raw_modes.c_lflag &= ~(ECHO | ICANON | IEXTEN | ISIG);
  raw_modes.c_cc[VMIN] = 1;
  raw_modes.c_cc[VTIME] = 0;
  if (tcsetattr(kInputFd, TCSANOW, &raw_modes) != 0) return errno;
  PushStep({ModesBack, ModesRawAgain});
  return 0;
}

}  // namespace

TerminalSession::TerminalSession() {
  int error = 0;
  if (pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) == 0) {
    PushStep({WakePipeClosed, nullptr});
  } else {
    error = errno;
  }
  bool keyboard = isatty(kInputFd);
  terminal_fd = keyboard ? kInputFd : isatty(kOutputFd) ? kOutputFd : -1;
  // The handlers come before raw mode, so that no way out misses it.
  int handlers_error = InstallHandlers();
  PushStep({HandlersBack, nullptr});
  if (error == 0) error = handlers_error;
  if (keyboard) {
    int modes_error = EnterRawMode();
    if (error == 0) error = modes_error;
  }
  error_ = error == 0 ? 0 : FileErrorNumber(error);
}

TerminalSession::~TerminalSession() { UndoAll(); }

std::string TerminalSession::TakeAutowrap() {
  PushStep({AutowrapBack, AutowrapAgain});
  return kAutowrapOff;
}

int TerminalSession::wake_fd() const { return wake_pipe[0]; }

void TerminalSession::ClearWake() {
  char bytes[64];
  while (read(wake_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

TerminalEvents TerminalSession::TakeEvents() {
  TerminalEvents events;
  events.resized = resized.exchange(false);
  events.continued = continued.exchange(false);
  int error = redo_errno.exchange(0);
  events.error = error == 0 ? 0 : FileErrorNumber(error);
  return events;
}
