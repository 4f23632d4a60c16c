#include "console/platform/scripted_device.h"

void ScriptedDevice::Type(std::string_view text) {
  for (char c : text) queued_.push_back(static_cast<unsigned char>(c));
}

void ScriptedDevice::Press(int key) { queued_.push_back(key); }

void ScriptedDevice::PressExtended(int scan_code) {
  queued_.push_back(0);
  queued_.push_back(scan_code);
}

int ScriptedDevice::Show(const ScreenModel& screen) {
  if (!ended_) shown = screen;
  return fail_writes_with;
}

bool ScriptedDevice::Pump(std::deque<int>& keys, bool wait) {
  if (!wait) return true;
  if (queued_.empty()) {
    ended_ = true;
    return false;
  }
  keys.push_back(queued_.front());
  queued_.pop_front();
  return true;
}
