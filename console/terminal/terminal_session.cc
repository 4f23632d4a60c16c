#include "console/terminal/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>

namespace {

constexpr int kInputFd = STDIN_FILENO;
constexpr int kOutputFd = STDOUT_FILENO;
constexpr int kErrorFd = STDERR_FILENO;

// Autowrap (DECAWM) on for the shell, and off while the program draws, so
// that a character in the last cell never scrolls.
constexpr char kAutowrapOn[] = "\x1b[?7h";
constexpr char kAutowrapOff[] = "\x1b[?7l";

struct termios saved_modes;  // as the keyboard was found
struct termios raw_modes;
// The terminal whose foreground the program must hold to take it again
// after a stop; -1 without one.
int terminal_fd = -1;

std::atomic<bool> resized{false};
std::atomic<bool> continued{false};
std::atomic<int> redo_errno{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// Writes a short prebuilt string, or nothing when the output takes no more
// now: a way out must not wait for a reader that is gone. Gives 0 or the
// errno.
int WriteWithoutWaiting(const char* bytes, size_t size) {
  struct pollfd out = {kOutputFd, POLLOUT, 0};
  if (poll(&out, 1, 0) != 1 || (out.revents & POLLOUT) == 0) return EAGAIN;
  return write(kOutputFd, bytes, size) == static_cast<ssize_t>(size) ? 0 : errno;
}

// The undo steps ignore failures: on the way out nothing more can be done
// for the terminal. A failed redo is reported to the device.
void ModesBack() {
  tcsetattr(kInputFd, TCSANOW, &saved_modes);  // TCSANOW: never waits for output to drain
  tcflush(kInputFd, TCIFLUSH);                 // keys not read are not for the shell
}

void ModesRawAgain() {
  if (tcsetattr(kInputFd, TCSANOW, &raw_modes) != 0) redo_errno = errno;
}

void AutowrapBack() { WriteWithoutWaiting(kAutowrapOn, sizeof kAutowrapOn - 1); }

void AutowrapAgain() {
  if (int error = WriteWithoutWaiting(kAutowrapOff, sizeof kAutowrapOff - 1)) redo_errno = error;
}

// The changes made for the program, in the order they are made: the undo
// list has one place for each, so it can hold them all. Signal handlers run
// both ways, so both are async-signal-safe.
enum Step { kRawModesStep, kAutowrapStep, kStepCount };

struct UndoStep {
  void (*undo)();
  void (*redo)();
};

constexpr UndoStep kSteps[kStepCount] = {
    {ModesBack, ModesRawAgain},
    {AutowrapBack, AutowrapAgain},
};

// Which steps are in force. Handlers read them, so they are lock-free
// atomics, set once their change is made.
std::array<std::atomic<bool>, kStepCount> in_force{};

// Newest first. A step leaves the list only once undone, so a fatal signal
// during the way out undoes it again rather than not at all.
void UndoAll() {
  for (int step = kStepCount - 1; step >= 0; --step) {
    if (!in_force[step]) continue;
    kSteps[step].undo();
    in_force[step] = false;
  }
}

// The terminal handed over for a stop, newest first; the steps stay in
// force, for SIGCONT to make again.
void UndoForStop() {
  for (int step = kStepCount - 1; step >= 0; --step) {
    if (in_force[step]) kSteps[step].undo();
  }
}

void RedoAfterStop() {
  for (int step = 0; step < kStepCount; ++step) {
    if (in_force[step]) kSteps[step].redo();
  }
}

// After a stop, SIGSTOP's included: the shell had the terminal meanwhile, so
// its modes are taken again and its picture is unknown. A program continued
// in the background leaves the terminal to the shell; it is stopped again
// when it reads keys there, and continued again in the foreground.
void TakeTerminalAgain() {
  if (terminal_fd >= 0 && tcgetpgrp(terminal_fd) != getpgrp()) return;
  RedoAfterStop();
  continued = true;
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

void OnResize(int /*signal_number*/) { resized = true; }

struct HandledSignal {
  int number;
  void (*handler)(int);
  bool news;  // blocked but while the program waits for keys
};

// The faults (SEGV, BUS, ILL, FPE, ABRT) come from the program itself and
// are never blocked.
const HandledSignal kHandled[] = {
    {SIGTERM, OnFatalSignal, false}, {SIGHUP, OnFatalSignal, false},
    {SIGQUIT, OnFatalSignal, false}, {SIGINT, OnFatalSignal, false},
    {SIGSEGV, OnFatalSignal, false}, {SIGBUS, OnFatalSignal, false},
    {SIGILL, OnFatalSignal, false},  {SIGFPE, OnFatalSignal, false},
    {SIGABRT, OnFatalSignal, false}, {SIGTSTP, OnStopSignal, true},
    {SIGTTIN, OnStopSignal, false},  {SIGTTOU, OnStopSignal, false},
    {SIGCONT, OnContinue, true},     {SIGWINCH, OnResize, true},
};

bool IsFault(int number) {
  return number == SIGSEGV || number == SIGBUS || number == SIGILL || number == SIGFPE ||
         number == SIGABRT;
}

// One sigaction for each signal. The signals that come from outside are
// blocked meanwhile, so that none finds a handler that is to be ignored
// after all: a signal that was ignored at start stays ignored, as a shell
// without job control or nohup asked. No handler runs inside another, so a
// stop never comes halfway through a continue. `wait_mask` gets the mask
// for the waits.
int InstallHandlers(sigset_t& wait_mask) {
  sigset_t outside;
  sigemptyset(&outside);
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  for (const HandledSignal& entry : kHandled) {
    sigaddset(&action.sa_mask, entry.number);
    if (!IsFault(entry.number)) sigaddset(&outside, entry.number);
  }
  if (sigprocmask(SIG_BLOCK, &outside, &wait_mask) != 0) return errno;
  action.sa_flags = SA_RESTART;
  for (const HandledSignal& entry : kHandled) {
    struct sigaction old;
    action.sa_handler = entry.handler;
    if (sigaction(entry.number, &action, &old) != 0) return errno;
    bool was_ignored = old.sa_handler == SIG_IGN && entry.handler != SIG_IGN;
    if (was_ignored && sigaction(entry.number, &old, nullptr) != 0) return errno;
  }
  // From here on only the news waits for the waits, and what was blocked
  // before stays so.
  sigset_t after = wait_mask;
  for (const HandledSignal& entry : kHandled) {
    if (entry.news) sigaddset(&after, entry.number);
  }
  return sigprocmask(SIG_SETMASK, &after, nullptr) == 0 ? 0 : errno;
}

int EnterRawMode() {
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
  in_force[kRawModesStep] = true;
  return 0;
}

// 103 (file not open) when standard input or output is closed. A closed
// standard error is taken by /dev/null, so that no file of the program
// gets its number and nothing written there reaches a file.
ErrorNumber CheckStandardDescriptors() {
  struct pollfd fds[3] = {{kInputFd, 0, 0}, {kOutputFd, 0, 0}, {kErrorFd, 0, 0}};
  if (poll(fds, 3, 0) < 0) return ErrorNumberOf(errno);
  if ((fds[0].revents & POLLNVAL) != 0 || (fds[1].revents & POLLNVAL) != 0) {
    return ErrorNumber::kFileNotOpen;
  }
  if ((fds[2].revents & POLLNVAL) == 0) return ErrorNumber::kNone;
  int fd = open("/dev/null", O_RDWR);  // the lowest free number: 2
  return fd == kErrorFd ? ErrorNumber::kNone : ErrorNumberOf(fd < 0 ? errno : EBADF);
}

}  // namespace

ErrorNumber TerminalSession::Start() {
  if (ErrorNumber error = CheckStandardDescriptors(); error != ErrorNumber::kNone) return error;
  // SIGPIPE is ignored, so that a write to an output that is gone fails
  // with EPIPE and takes the failure stop like any failed write.
  if (signal(SIGPIPE, SIG_IGN) == SIG_ERR) return ErrorNumberOf(errno);
  bool keyboard = tcgetattr(kInputFd, &saved_modes) == 0;
  terminal_fd = keyboard ? kInputFd : isatty(kOutputFd) ? kOutputFd : -1;
  if (!keyboard) return ErrorNumber::kNone;  // nothing is changed before the first drawing
  // The handlers come before raw mode, so that no way out misses it.
  ErrorNumber error = TakeTerminal();
  return error != ErrorNumber::kNone ? error : ErrorNumberOf(EnterRawMode());
}

TerminalSession::~TerminalSession() { UndoAll(); }

ErrorNumber TerminalSession::TakeTerminal() {
  if (handlers_installed_) return ErrorNumber::kNone;
  if (int error = InstallHandlers(wait_mask_); error != 0) return ErrorNumberOf(error);
  handlers_installed_ = true;
  return ErrorNumber::kNone;
}

std::string TerminalSession::TakeAutowrap() {
  in_force[kAutowrapStep] = true;
  return kAutowrapOff;
}

std::string TerminalSession::GiveAutowrapBack() {
  in_force[kAutowrapStep] = false;
  return kAutowrapOn;
}

bool TerminalSession::HasNews() const { return resized || continued || redo_errno != 0; }

TerminalEvents TerminalSession::TakeEvents() {
  TerminalEvents events;
  events.resized = resized.exchange(false);
  events.continued = continued.exchange(false);
  events.error = ErrorNumberOf(redo_errno.exchange(0));
  return events;
}
