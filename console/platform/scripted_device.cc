/*
 * Plays a scripted keyboard and keeps the last screen shown, until a waiting Pump finds no queued
 * key left and so freezes that screen.
 */
#include "console/platform/scripted_device.h"

void ScriptedDevice::Type(std::string_view text) {
  for (char c : text) queued_.push_back(static_cast<unsigned char>(c));
}

void ScriptedDevice::Press(int key) { queued_.push_back(key); }

void ScriptedDevice::PressExtended(int scan_code) {
  // Two entries, so it takes two waiting Pumps to deliver the whole key.
  queued_.push_back(0);
  queued_.push_back(scan_code);
}

int ScriptedDevice::Show(const ScreenModel& screen) {
  if (!ended_) shown = screen;
  return fail_writes_with;
}

void ScriptedDevice::TypeMeanwhile(std::string_view text) {
  for (char c : text) meanwhile_.push_back(static_cast<unsigned char>(c));
}

void ScriptedDevice::PressMeanwhile(int key) { meanwhile_.push_back(key); }

bool ScriptedDevice::Pump(std::deque<int>& keys, bool wait) {
  keys.insert(keys.end(), meanwhile_.begin(), meanwhile_.end());
  meanwhile_.clear();
  // A look gets only the meanwhile keys; queued ones are held for a wait, one each.
  if (!wait) return true;
  if (queued_.empty()) {
    ended_ = true;
    return false;
  }
  keys.push_back(queued_.front());
  queued_.pop_front();
  return true;
}

void ScriptedDevice::Pause(int /*ms*/) {
  ++pauses;
  if (on_pause) on_pause();
}
