// The real console: keys from standard input, the screen drawn on standard
// output as UTF-8, with the terminal in raw mode while the program runs.
#ifndef VELMORA_CONSOLE_PLATFORM_TERMINAL_DEVICE_H_
#define VELMORA_CONSOLE_PLATFORM_TERMINAL_DEVICE_H_

#include <deque>
#include <string>

#include "console/platform/console_device.h"
#include "console/platform/key_decoder.h"
#include "console/platform/screen_diff.h"
#include "console/platform/screen_model.h"

class TerminalDevice : public ConsoleDevice {
 public:
  // Takes over the terminal: raw keyboard, no autowrap, and handlers that
  // give it back on every way out, a fatal signal included.
  TerminalDevice();
  // Gives the terminal back as it was found.
  ~TerminalDevice() override;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  int Show(const ScreenModel& screen) override;
  bool Pump(std::deque<int>& keys, bool wait) override;

 private:
  int Draw();
  void LearnWindowSize();

  ScreenModel back_;  // the latest screen the program asked to show
  TerminalPicture front_;
  bool notice_shown_ = false;  // the window is too small and says so
  std::string unsent_;         // set-up bytes that go out with the next drawing
  unsigned bells_rung_ = 0;
  int columns_ = kScreenColumns;
  int rows_ = kScreenRows;
  KeyDecoder decoder_;
  bool input_ended_ = false;
};

#endif  // VELMORA_CONSOLE_PLATFORM_TERMINAL_DEVICE_H_
