// A console for tests: the keys are queued beforehand, and the screen is read
// back from the model. Each key is typed only when the program waits for
// one, as an operator would, or, `typed_ahead`, all are there from the
// start, as keys piped in are. When the keys have run out the input ends,
// and what is shown stays as it was while the program waited for one more
// key.
#ifndef VELMORA_TESTS_SUPPORT_SCRIPTED_DEVICE_H_
#define VELMORA_TESTS_SUPPORT_SCRIPTED_DEVICE_H_

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>

#include "console/terminal/console_device.h"
#include "console/terminal/screen_model.h"

class ScriptedDevice : public ConsoleDevice {
 public:
  // Queues key characters: each byte of `text` is one key.
  void Type(std::string_view text);
  // Queues one key character, 0..255, kKeyBreak or kKeyWithoutChar.
  void Press(int key);
  // Queues an extended key: a zero and its scan code.
  void PressExtended(int scan_code);
  // Keys typed while the program waits for another window (from on_pause):
  // they reach the program with its next look, ahead of the queued keys.
  void TypeMeanwhile(std::string_view text);
  void PressMeanwhile(int key);
  // Forgets the keys not yet taken, as a new run of the program would.
  void ForgetKeys();

  ErrorNumber Start() override;
  ErrorNumber Show(const ScreenModel& screen) override;
  bool Pump(KeyQueue& keys, bool wait) override;
  // While the program blocks in a wait for other windows, runs on_pause on
  // a thread of its own, as often as the wait goes on, with a moment
  // between: what the other windows do meanwhile. Keys they type meanwhile
  // interrupt the wait.
  ErrorNumber Watch(bool room) override;
  void Unwatch() override;

  ScreenModel shown;         // the screen as last shown
  bool typed_ahead = false;  // every key is there at once, as far as there is room
  // When not kNone, Start or every write fails with this number.
  ErrorNumber fail_start_with = ErrorNumber::kNone;
  ErrorNumber fail_writes_with = ErrorNumber::kNone;
  size_t keys_left() const { return queued_.size(); }
  std::function<void()> on_pause;
  int pauses = 0;  // how often the other windows acted while the program waited

 private:
  void ActMeanwhile();

  std::deque<int> queued_;
  std::deque<int> meanwhile_;
  bool ended_ = false;
  std::thread others_;  // the other windows' acts, while the program waits
  std::mutex mutex_;    // guards what the program and the other windows share below
  std::condition_variable watch_over_;
  bool watching_ = false;
  pthread_t program_{};
};

#endif  // VELMORA_TESTS_SUPPORT_SCRIPTED_DEVICE_H_
