/* The floor for velmora's answer to a key and for its memory while it
   waits for one: a program that puts the terminal in raw mode and writes
   back each key it reads, one byte for one byte, until it reads a 0. */
#include <termios.h>
#include <unistd.h>

int main(void) {
  struct termios modes;
  if (tcgetattr(STDIN_FILENO, &modes) != 0) return 1;
  struct termios raw = modes;
  cfmakeraw(&raw);
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return 1;
  char key;
  while (read(STDIN_FILENO, &key, 1) == 1 && key != '0') {
    if (write(STDOUT_FILENO, &key, 1) != 1) break;
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  return 0;
}
