// The terminal as the whole process holds it while the program runs: the
// standard descriptors, the keyboard's modes, autowrap, and the signal
// handlers that give the terminal back. Each change is a step of one undo
// list, undone newest first on every way out: the normal end, a fatal
// signal, and a stop from outside, after which SIGCONT makes the changes
// again. The handlers do only async-signal-safe work. The device that
// draws and reads keys holds one of these; there is at most one at a time,
// since signals are the process's.
//
// The signals that bring news for the screen (a new window size, a
// continue, a stop from outside) are blocked, once the terminal is taken,
// except while the program waits for keys (wait_mask()), so that the wait
// always wakes for them. With keys piped in, the terminal is taken only by
// the first drawing, which changes it; until then no signal finds anything
// to give back, and a run that draws once, as it ends, takes nothing.
#ifndef VELMORA_CONSOLE_TERMINAL_TERMINAL_SESSION_H_
#define VELMORA_CONSOLE_TERMINAL_TERMINAL_SESSION_H_

#include <signal.h>

#include <string>

#include "console/platform/error_number.h"

// What the signal handlers saw since the last look.
struct TerminalEvents {
  bool resized = false;                    // the window changed size
  bool continued = false;                  // the program went on after a stop: the picture is lost
  ErrorNumber error = ErrorNumber::kNone;  // a change after a stop that failed
};

class TerminalSession {
 public:
  TerminalSession() = default;
  // Undoes the steps in force, newest first.
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Starts: checks that standard input and output are open (103, and
  // nothing made, when one is not) and keeps descriptor 2 taken, so that
  // no file of the program gets 0, 1 or 2; ignores SIGPIPE; and when
  // standard input is a terminal takes the terminal (TakeTerminal) and puts
  // the keyboard in raw mode. Returns kNone, or the error number of what
  // failed.
  ErrorNumber Start();

  // Installs the signal handlers that give the terminal back, once: before
  // raw mode, or before the first drawing changes the terminal. Until then
  // a signal finds nothing to give back, and acts as it would. Returns
  // kNone, or the error number of what failed.
  ErrorNumber TakeTerminal();

  // The bytes that turn autowrap off, for the first drawing to send; from
  // then on autowrap comes back on every way out.
  std::string TakeAutowrap();

  // The bytes that turn autowrap on again, for the last drawing to send;
  // then no way out need send them.
  std::string GiveAutowrapBack();

  // The signal mask to wait for keys with; nullptr, the mask as it is,
  // before the handlers are installed.
  const sigset_t* wait_mask() const { return handlers_installed_ ? &wait_mask_ : nullptr; }

  // Whether a handler has news that TakeEvents would give.
  bool HasNews() const;

  // The news since the last call, taken.
  TerminalEvents TakeEvents();

 private:
  sigset_t wait_mask_{};
  bool handlers_installed_ = false;
};

#endif  // VELMORA_CONSOLE_TERMINAL_TERMINAL_SESSION_H_
