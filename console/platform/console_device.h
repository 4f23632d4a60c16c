// What differs between a real terminal and a scripted one for tests: how the
// screen is shown and where the keys come from. Everything else of the
// console is written once, over this.
#ifndef VELMORA_CONSOLE_PLATFORM_CONSOLE_DEVICE_H_
#define VELMORA_CONSOLE_PLATFORM_CONSOLE_DEVICE_H_

#include <deque>

#include "console/platform/screen_model.h"

class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;

  // Brings what the operator sees up to date with `screen`, bells included.
  // Returns 0, or the error number of a failed write.
  virtual int Show(const ScreenModel& screen) = 0;

  // Appends the key characters that have arrived (0..255, kKeyBreak, or
  // kKeyWithoutChar) to `keys`. With `wait`, waits until at least one has. Returns false once the
  // input has ended and no key will ever come.
  virtual bool Pump(std::deque<int>& keys, bool wait) = 0;

  // Lets about `ms` milliseconds pass while the program waits for another
  // window; a signal may end it sooner.
  virtual void Pause(int ms) = 0;
};

#endif  // VELMORA_CONSOLE_PLATFORM_CONSOLE_DEVICE_H_
