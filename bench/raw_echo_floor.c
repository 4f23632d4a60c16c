/* The floor for velmora's answer to a key: a program that puts the
   keyboard in raw mode (when it is a terminal) and writes back each key it
   reads, one byte for one byte, until it reads a 0. */
#include <termios.h>
#include <unistd.h>

#include "bench/raw_keyboard.h"

int main(void) {
  struct termios modes;
  int terminal = EnterRawKeyboard(&modes);
  if (terminal < 0) return 1;
  char key;
  while (read(STDIN_FILENO, &key, 1) == 1 && key != '0') {
    if (write(STDOUT_FILENO, &key, 1) != 1) break;
  }
  if (terminal) tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  return 0;
}
