// The real console: keys from standard input, the screen drawn on standard
// output as UTF-8, over the terminal as TerminalSession holds it.
#ifndef VELMORA_CONSOLE_PLATFORM_TERMINAL_DEVICE_H_
#define VELMORA_CONSOLE_PLATFORM_TERMINAL_DEVICE_H_

#include <deque>
#include <string>

#include "console/platform/console_device.h"
#include "console/platform/key_decoder.h"
#include "console/platform/screen_diff.h"
#include "console/platform/screen_model.h"
#include "console/platform/terminal_session.h"

// Each write statement draws the cells it changed and puts the cursor in
// place; so does a wait for a key, and the end.
class TerminalDevice : public ConsoleDevice {
 public:
  TerminalDevice();
  ~TerminalDevice() override;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  int Show(const ScreenModel& screen) override;
  bool Pump(std::deque<int>& keys, bool wait) override;

 private:
  bool TakeEvents();
  // Draws what changed since the last drawing.
  int Draw();
  void LearnWindowSize();

  TerminalSession session_;
  ScreenModel back_;  // the latest screen the program asked to show
  TerminalPicture front_;
  int first_row_shown_ = 1;    // the screen row on the window's top row
  bool notice_shown_ = false;  // the window is too small and says so
  std::string unsent_;         // set-up bytes that go out with the next drawing
  unsigned bells_rung_ = 0;
  int columns_ = kScreenColumns;
  int rows_ = kScreenRows;
  KeyDecoder decoder_;
  bool input_ended_ = false;
  int error_ = 0;  // a failure met outside Show, for the next Show to report
};

#endif  // VELMORA_CONSOLE_PLATFORM_TERMINAL_DEVICE_H_
