#include "console/terminal/blocked_call.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <system_error>

namespace {

// Long enough not to keep a machine busy, short enough that a key typed
// just before the call blocked is seen as at once.
constexpr std::chrono::milliseconds kAgainAfter{5};

int InterruptSignal() { return SIGRTMIN; }

void OnInterrupt(int /*signal_number*/) {}

// Gives 0 or the errno.
int InstallInterruptHandler() {
  static int installed_error = [] {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    return sigaction(InterruptSignal(), &action, nullptr) == 0 ? 0 : errno;
  }();
  return installed_error;
}

}  // namespace

ErrorNumber InterruptBlockedCall(pthread_t thread) {
  if (int error = InstallInterruptHandler(); error != 0) return ErrorNumberOf(error);
  return ErrorNumberOf(pthread_kill(thread, InterruptSignal()));
}

ErrorNumber BlockedCallWatch::Arm(int input_fd, int output_fd, const sigset_t& mask) {
  if (int error = InstallInterruptHandler(); error != 0) return ErrorNumberOf(error);
  if (!thread_.joinable()) {
    control_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (control_fd_ < 0) return ErrorNumberOf(errno);
    // The thread starts with every signal blocked: only the signals that
    // its waits let through, as the program's own waits would, run there.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    if (int error = pthread_sigmask(SIG_BLOCK, &all, &before); error != 0) {
      return ErrorNumberOf(error);
    }
    int error = 0;
    try {
      thread_ = std::thread(&BlockedCallWatch::Watch, this);
    } catch (const std::system_error& failure) {
      error = failure.code().value();
    }
    int mask_error = pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (error == 0) error = mask_error;
    if (error != 0) return ErrorNumberOf(error);
  }
  std::lock_guard<std::mutex> guard(mutex_);
  input_fd_ = input_fd;
  output_fd_ = output_fd;
  mask_ = mask;
  program_ = pthread_self();
  armed_ = true;
  input_woke_ = false;
  changed_.notify_all();
  return ErrorNumber::kNone;
}

bool BlockedCallWatch::Disarm() {
  bool input_woke = false;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    armed_ = false;
    input_woke = input_woke_;
  }
  changed_.notify_all();
  uint64_t one = 1;
  (void)!write(control_fd_, &one, sizeof one);  // ends a wait that is on
  return input_woke;
}

void BlockedCallWatch::Watch() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return armed_ || ending_; });
    if (ending_) return;
    struct pollfd fds[3] = {{input_fd_, POLLIN, 0}, {output_fd_, 0, 0}, {control_fd_, POLLIN, 0}};
    sigset_t mask = mask_;
    lock.unlock();
    int ready = ppoll(fds, 3, nullptr, &mask);
    lock.lock();
    uint64_t count = 0;
    if (ready > 0 && fds[2].revents != 0) (void)!read(control_fd_, &count, sizeof count);
    if (ready > 0 && fds[0].revents != 0) input_woke_ = true;
    bool news = ready < 0 || fds[0].revents != 0 || fds[1].revents != 0;
    // Sent again until the program has taken it in and disarmed.
    while (news && armed_ && !ending_) {
      (void)InterruptBlockedCall(program_);
      changed_.wait_for(lock, kAgainAfter);
    }
  }
}

BlockedCallWatch::~BlockedCallWatch() {
  if (thread_.joinable()) {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      ending_ = true;
    }
    changed_.notify_all();
    uint64_t one = 1;
    (void)!write(control_fd_, &one, sizeof one);
    thread_.join();
  }
  if (control_fd_ >= 0) close(control_fd_);
}
