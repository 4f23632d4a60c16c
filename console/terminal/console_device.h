// What differs between a real terminal and a scripted one for tests: how the
// screen is shown and where the keys come from. Everything else of the
// console is written once, over this.
#ifndef VELMORA_CONSOLE_TERMINAL_CONSOLE_DEVICE_H_
#define VELMORA_CONSOLE_TERMINAL_CONSOLE_DEVICE_H_

#include <array>
#include <cstddef>

#include "console/platform/error_number.h"
#include "console/terminal/screen_model.h"

// The keys read and not yet taken: key characters 0..255, kKeyBreak or
// kKeyWithoutChar. Its room is fixed, so keys piped in are read a little
// ahead of the program, never all at once.
class KeyQueue {
 public:
  static constexpr size_t kRoom = 64;

  bool empty() const { return count_ == 0; }
  bool full() const { return count_ == kRoom; }
  size_t size() const { return count_; }
  int front() const { return keys_[first_]; }
  bool Holds(int key) const {
    for (size_t i = 0; i < count_; ++i) {
      if (keys_[(first_ + i) % kRoom] == key) return true;
    }
    return false;
  }
  void pop() {
    first_ = (first_ + 1) % kRoom;
    --count_;
  }
  // Only while not full.
  void push(int key) { keys_[(first_ + count_++) % kRoom] = key; }
  void clear() { first_ = count_ = 0; }

 private:
  std::array<int, kRoom> keys_{};
  size_t first_ = 0;
  size_t count_ = 0;
};

class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;

  // Takes the screen and keyboard for the program, before anything is
  // shown. Returns kNone, or the error number of what could not be taken.
  virtual ErrorNumber Start() = 0;

  // Brings what the operator sees up to date with `screen`, bells included.
  // Returns kNone, or the error number of a failed write.
  virtual ErrorNumber Show(const ScreenModel& screen) = 0;

  // The same for the last time, as the program ends: with it the screen is
  // given back as it was taken, where there is something to give back.
  virtual ErrorNumber ShowLast(const ScreenModel& screen) { return Show(screen); }

  // Adds the keys that have arrived to `keys`, as many as there is room
  // for. With `wait`, waits until one has, or until news came that the
  // screen may have to be shown again for. Returns false once the input has
  // ended and no key will ever come.
  virtual bool Pump(KeyQueue& keys, bool wait) = 0;

  // While the program blocks in a wait for another window, watches for
  // what must end that wait for a moment: keys typed, as long as the
  // program has `room` for them, news that the screen may have to be shown
  // again for, and the output gone. Any of them interrupts the blocked call,
  // which returns EINTR, until Unwatch. Returns kNone, or the error number
  // of what could not be made for the watch.
  virtual ErrorNumber Watch(bool room) = 0;
  virtual void Unwatch() = 0;
};

#endif  // VELMORA_CONSOLE_TERMINAL_CONSOLE_DEVICE_H_
