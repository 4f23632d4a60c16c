/* The floor for velmora's memory: a program that only waits for a key on
   its standard input, then exits. */
#include <unistd.h>

int main(void) {
  char key;
  return read(STDIN_FILENO, &key, 1) < 0;
}
