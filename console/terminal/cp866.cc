/*
 * Maps Unicode characters to CP866 bytes, printable ASCII directly, others by table search.
 */
#include "console/terminal/cp866.h"

int Cp866FromUnicode(char32_t ch) {
  if (ch >= 0x20 && ch <= 0x7E) return static_cast<int>(ch);
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    if (kCp866Glyphs[byte] == ch) return byte;
  }
  return -1;
}
