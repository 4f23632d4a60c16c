// The terminal as the whole process holds it while the program runs: the
// keyboard's modes, autowrap, and the signal handlers that give them back.
// Each change is kept in one undo list, run newest first on every way out:
// the normal end, a fatal signal, and a stop from outside, after which
// SIGCONT makes the changes again. The handlers do only async-signal-safe
// work. The device that draws and reads keys holds one of these; there is
// at most one at a time, since signals are the process's.
#ifndef VELMORA_CONSOLE_PLATFORM_TERMINAL_SESSION_H_
#define VELMORA_CONSOLE_PLATFORM_TERMINAL_SESSION_H_

#include <string>

// What the signal handlers saw since the last look.
struct TerminalEvents {
  bool resized = false;    // the window changed size
  bool continued = false;  // the program went on after a stop: the picture is lost
  int error = 0;           // the error number of a failed change after a stop
};

class TerminalSession {
 public:
  // Installs the signal handlers and ignores SIGPIPE, then puts the keyboard
  // in raw mode when standard input is a terminal.
  TerminalSession();
  // Runs the undo list, newest first.
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // The bytes that turn autowrap off, for the first drawing to send; from
  // then on autowrap comes back on every way out.
  std::string TakeAutowrap();

  // 0, or the error number of a change that failed at start-up.
  int error() const { return error_; }

  // Readable once a signal has news, so that a wait for keys that polls it
  // never misses a resize that comes just before the wait.
  int wake_fd() const;
  // Empties what made wake_fd() readable.
  void ClearWake();

  // The news since the last call, taken.
  TerminalEvents TakeEvents();

 private:
  int error_ = 0;
};

#endif  // VELMORA_CONSOLE_PLATFORM_TERMINAL_SESSION_H_
