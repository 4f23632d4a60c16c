/*
 * Feeds a program its keys from two queues and keeps the screen it last showed. Pump hands out the
 * keys, and the first wait that finds none queued ends the input and freezes `shown`. Between
 * Watch and Unwatch a second thread runs on_pause over and over, and interrupts the program's wait
 * once keys have been typed there.
 */
#include "tests/support/scripted_device.h"

#include <chrono>

#include "console/terminal/blocked_call.h"

namespace {

// How long a wait for another window lasts at the most between two runs of
// on_pause, and how soon an interruption that came too early comes again.
constexpr int kLetGoMs = 20;
constexpr int kAgainMs = 5;

}  // namespace

void ScriptedDevice::Type(std::string_view text) {
  // The cast keeps bytes above 127 positive where char is signed: 0x88 is queued as 136, not -120.
  for (char c : text) queued_.push_back(static_cast<unsigned char>(c));
}

void ScriptedDevice::Press(int key) { queued_.push_back(key); }

void ScriptedDevice::PressExtended(int scan_code) {
  queued_.push_back(0);
  queued_.push_back(scan_code);
}

ErrorNumber ScriptedDevice::Start() {
  ended_ = false;
  return fail_start_with;
}

ErrorNumber ScriptedDevice::Show(const ScreenModel& screen) {
  if (!ended_) shown = screen;
  return fail_writes_with;
}

void ScriptedDevice::TypeMeanwhile(std::string_view text) {
  for (char c : text) meanwhile_.push_back(static_cast<unsigned char>(c));
}

void ScriptedDevice::PressMeanwhile(int key) { meanwhile_.push_back(key); }

void ScriptedDevice::ForgetKeys() {
  queued_.clear();
  meanwhile_.clear();
}

bool ScriptedDevice::Pump(KeyQueue& keys, bool wait) {
  while (!meanwhile_.empty() && !keys.full()) {
    keys.push(meanwhile_.front());
    meanwhile_.pop_front();
  }
  // A look without waiting takes no queued key unless typed_ahead, and finding the queue empty
  // does not end the input then.
  if (!wait && !typed_ahead) return true;
  if (queued_.empty()) {
    if (wait) ended_ = true;
    return !wait;
  }
  do {
    keys.push(queued_.front());
    queued_.pop_front();
  } while (typed_ahead && !queued_.empty() && !keys.full());
  return true;
}

ErrorNumber ScriptedDevice::Watch(bool /*room*/) {
  // Both are set before the thread starts, since it reads them from its first round on.
  program_ = pthread_self();
  watching_ = true;
  others_ = std::thread(&ScriptedDevice::ActMeanwhile, this);
  return ErrorNumber::kNone;
}

void ScriptedDevice::ActMeanwhile() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (watching_) {
    ++pauses;
    // on_pause runs unlocked, so that Unwatch can take the mutex meanwhile.
    lock.unlock();
    if (on_pause) on_pause();
    lock.lock();
    // Keys typed meanwhile end the wait, for the program to take them.
    bool typed = !meanwhile_.empty();
    while (typed && watching_) {
      (void)InterruptBlockedCall(program_);
      watch_over_.wait_for(lock, std::chrono::milliseconds(kAgainMs));
    }
    watch_over_.wait_for(lock, std::chrono::milliseconds(kLetGoMs));
  }
}

void ScriptedDevice::Unwatch() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    watching_ = false;
  }
  watch_over_.notify_all();
  // Joined after the mutex is let go: ActMeanwhile needs it again to see watching_ false and
  // return.
  others_.join();
}
