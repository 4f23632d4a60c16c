#include "tests/support/scripted_device.h"

#include <poll.h>

namespace {

// How long a wait for another window lasts at the most between two runs of
// on_pause.
constexpr int kLetGoMs = 20;

}  // namespace

void ScriptedDevice::Type(std::string_view text) {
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

void ScriptedDevice::AwaitOthers(KeyQueue& keys, int ended_fd) {
  ++pauses;
  if (on_pause) on_pause();
  (void)Pump(keys, false);
  // A lock let go of is taken by the waiting thread at once; a wait that
  // goes on is looked at again soon.
  struct pollfd ended = {ended_fd, POLLIN, 0};
  (void)poll(&ended, 1, kLetGoMs);
}
