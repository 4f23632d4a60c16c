// A call that blocks the program's thread while it waits for another window
// (a lock in the kernel's queue), and what ends that wait for a moment: a
// key typed, news for the screen, the output gone. The call itself wakes
// the moment the other window lets go, with no thread in between; a watch
// on a thread of its own looks at the rest meanwhile and interrupts the call
// (it returns EINTR) when any of it comes, so that the program can take the
// keys, draw or stop, and block again.
#ifndef VELMORA_CONSOLE_TERMINAL_BLOCKED_CALL_H_
#define VELMORA_CONSOLE_TERMINAL_BLOCKED_CALL_H_

#include <pthread.h>
#include <signal.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "console/platform/error_number.h"

// Interrupts the call that `thread` is blocked in, if any, with a signal of
// its own whose handler does nothing and restarts nothing: the call returns
// EINTR. A thread that is not blocked yet is not held up by it. Gives kNone
// or the error number of a failure.
ErrorNumber InterruptBlockedCall(pthread_t thread);

class BlockedCallWatch {
 public:
  BlockedCallWatch() = default;
  BlockedCallWatch(const BlockedCallWatch&) = delete;
  BlockedCallWatch& operator=(const BlockedCallWatch&) = delete;
  // Ends the watch's thread.
  ~BlockedCallWatch();

  // From now until Disarm, the calling thread's blocked call is interrupted
  // when `input_fd` has something to read, `output_fd` an error or a
  // hang-up (-1: not watched), or a signal that `mask` lets through comes;
  // its handler runs on the watch's thread. An interruption that comes
  // before the call blocks is sent again, every few milliseconds, until
  // Disarm. Gives kNone or the error number of what could not be made for
  // the watch.
  ErrorNumber Arm(int input_fd, int output_fd, const sigset_t& mask);

  // Once it returns, nothing more is interrupted. Gives whether the input
  // woke the watch: it has something to read, keys or its end.
  bool Disarm();

 private:
  void Watch();

  std::thread thread_;
  int control_fd_ = -1;  // wakes the watch's wait at Disarm and at the end
  std::mutex mutex_;     // guards all below
  std::condition_variable changed_;
  bool armed_ = false;
  bool ending_ = false;
  bool input_woke_ = false;
  int input_fd_ = -1;
  int output_fd_ = -1;
  sigset_t mask_{};
  pthread_t program_{};
};

#endif  // VELMORA_CONSOLE_TERMINAL_BLOCKED_CALL_H_
