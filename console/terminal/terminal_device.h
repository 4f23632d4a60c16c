// The real console: keys from standard input, the screen drawn on standard
// output as UTF-8, over the terminal as TerminalSession holds it.
#ifndef VELMORA_CONSOLE_TERMINAL_TERMINAL_DEVICE_H_
#define VELMORA_CONSOLE_TERMINAL_TERMINAL_DEVICE_H_

#include <string>
#include <vector>

#include "console/terminal/blocked_call.h"
#include "console/terminal/console_device.h"
#include "console/terminal/key_decoder.h"
#include "console/terminal/screen_diff.h"
#include "console/terminal/screen_model.h"
#include "console/terminal/terminal_session.h"

// Each Show draws what changed since the last, in one write. Keys are read
// a burst at a time, and only once the ones read before are taken.
class TerminalDevice : public ConsoleDevice {
 public:
  TerminalDevice() = default;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  ErrorNumber Start() override;
  ErrorNumber Show(const ScreenModel& screen) override;
  ErrorNumber ShowLast(const ScreenModel& screen) override;
  bool Pump(KeyQueue& keys, bool wait) override;
  ErrorNumber Watch(bool room) override;
  void Unwatch() override;

 private:
  ErrorNumber Draw(const ScreenModel& screen, bool last);
  enum class Woken { kByKeys, kByTime, kBySignal, kByOutput };
  Woken WaitForInput(int timeout_ms);
  void ReadBurst(bool readable);
  bool KeysWaiting();  // not const: it asks the input
  int WaitLimitMs() const;
  int OutputWatched() const;
  void TakeEvents();
  void LearnWindowSize();
  // Moves decoded keys into `keys`, as many as fit.
  void Deliver(KeyQueue& keys);

  TerminalSession session_;
  TerminalPicture front_;
  int first_row_shown_ = 1;      // the screen row on the window's top row
  bool notice_shown_ = false;    // the window is too small and says so
  bool autowrap_taken_ = false;  // the first drawing turned it off
  unsigned bells_rung_ = 0;
  int columns_ = kScreenColumns;
  int rows_ = kScreenRows;
  KeyDecoder decoder_;
  std::vector<int> decoded_;  // decoded keys not yet delivered, from `delivered_` on
  size_t delivered_ = 0;
  bool input_ended_ = false;
  // The wait watches the output for an error or hang-up, so that a program
  // whose output is gone ends at once rather than wait on; once the output
  // said so, the next Show draws whole, and its write fails or proves the
  // output good.
  bool watch_output_ = true;
  bool output_in_doubt_ = false;
  ErrorNumber error_ = ErrorNumber::kNone;  // met outside Show, for the next Show to report
  BlockedCallWatch watch_;                  // over a wait for another window
  bool input_readable_ = false;             // as the watch over the last wait found it
};

#endif  // VELMORA_CONSOLE_TERMINAL_TERMINAL_DEVICE_H_
