/* The keyboard of the floors that answer keys: in raw mode while they run,
   when standard input is a terminal, as velmora's is. */
#ifndef VELMORA_BENCH_RAW_KEYBOARD_H_
#define VELMORA_BENCH_RAW_KEYBOARD_H_

#include <termios.h>
#include <unistd.h>

/* Puts a terminal keyboard in raw mode, its modes kept in `saved`; gives
   1 for a terminal, 0 for an input that is none, -1 when the modes could
   not be set. */
static inline int EnterRawKeyboard(struct termios* saved) {
  if (tcgetattr(STDIN_FILENO, saved) != 0) return 0;
  struct termios raw = *saved;
  cfmakeraw(&raw);
  return tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0 ? 1 : -1;
}

#endif /* VELMORA_BENCH_RAW_KEYBOARD_H_ */
