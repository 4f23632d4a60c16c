/* The floor for velmora's list: a program that reads kovra.dat record by
   record, formats the same rows, shows them in UTF-8, and writes each page
   whole, head and all, in one write(2).

     bench_list_floor           the whole base, pausing for a key read from
                                standard input after each full page, as the
                                list does
     bench_list_floor at-key    the floor for a key's answer: the keyboard in
                                raw mode (when it is a terminal), and at each
                                key 1 the base opened and its first page
                                written, until the key 0 */
#include <fcntl.h>
#include <iconv.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include "bench/raw_keyboard.h"

enum { kRecordSize = 35, kPageRows = 18 };

static const char kHead[] =
    "\x1b[H\x1b[2J"
    "KOVRA.DAT: Train Information\r\n\r\n"
    " N | Number |     Dest     | Dist |  Time | Depart | Arrive | Price | Seat \r\n"
    "----------------------------------------------------------------------------\r\n";

static unsigned Word(const unsigned char* bytes) { return bytes[0] | bytes[1] << 8; }

/* The UTF-8 of each code page 866 byte, from iconv. */
static char glyphs[256][4];
static size_t glyph_sizes[256];

static int LearnGlyphs(void) {
  iconv_t cd = iconv_open("UTF-8", "CP866");
  if (cd == (iconv_t)-1) return -1;
  for (int byte = 0; byte < 256; ++byte) {
    char in = (char)byte;
    char* from = &in;
    char* to = glyphs[byte];
    size_t in_left = 1;
    size_t out_left = sizeof glyphs[byte];
    if (iconv(cd, &from, &in_left, &to, &out_left) == (size_t)-1)
      glyphs[byte][0] = '?', out_left = 3;
    glyph_sizes[byte] = sizeof glyphs[byte] - out_left;
  }
  iconv_close(cd);
  return 0;
}

/* Appends `text` to `out` in UTF-8; gives the bytes appended. */
static size_t Show(char* out, const char* text, size_t size) {
  size_t done = 0;
  for (size_t i = 0; i < size; ++i) {
    unsigned char byte = (unsigned char)text[i];
    memcpy(out + done, glyphs[byte], glyph_sizes[byte]);
    done += glyph_sizes[byte];
  }
  return done;
}

static void Time(char* text, size_t size, const unsigned char* bytes) {
  snprintf(text, size, "%02u:%02u", bytes[1], bytes[0]); /* minute, then hour */
}

/* Appends the row of `record`, numbered `row` on its page, to `out`; gives
   the bytes appended. */
static size_t ShowRow(char* out, unsigned row, const unsigned char* record) {
  char dest[21], dist[8], price[8], seat[8], time[8], depart[8], arrive[8];
  unsigned length = record[2] < 20 ? record[2] : 20;
  memcpy(dest, record + 3, length);
  dest[length] = '\0';
  snprintf(dist, sizeof dist, "%u", Word(record + 23));
  Time(time, sizeof time, record + 25);
  Time(depart, sizeof depart, record + 27);
  Time(arrive, sizeof arrive, record + 29);
  snprintf(price, sizeof price, "%u", Word(record + 31));
  snprintf(seat, sizeof seat, "%u", Word(record + 33));
  char line[128];
  int size = snprintf(line, sizeof line,
                      "%3u| %6u | %-12.12s | %-4.4s | %5s | %6s | %6s | %-5.5s | %-3.3s\r\n", row,
                      Word(record), dest, dist, time, depart, arrive, price, seat);
  return Show(out, line, (size_t)size);
}

static const char kPause[] = "\r\nPress any key to continue";

/* The whole base a page at a time. */
static int ListBase(void) {
  int fd = open("kovra.dat", O_RDONLY);
  if (fd < 0) return 2;
  static char page[8192];
  size_t size = 0;
  unsigned row = 0;
  unsigned char record[kRecordSize];
  while (read(fd, record, sizeof record) == (ssize_t)sizeof record) {
    if (row == 0) {
      memcpy(page, kHead, sizeof kHead - 1);
      size = sizeof kHead - 1;
    }
    size += ShowRow(page + size, row, record);
    if (++row < kPageRows) continue;
    memcpy(page + size, kPause, sizeof kPause - 1);
    size += sizeof kPause - 1;
    if (write(STDOUT_FILENO, page, size) != (ssize_t)size) return 1;
    char key;
    if (read(STDIN_FILENO, &key, 1) != 1) return 1;
    row = 0;
    size = 0;
  }
  if (size > 0 && write(STDOUT_FILENO, page, size) != (ssize_t)size) return 1;
  close(fd);
  return 0;
}

/* At each key 1, the first page of the base, as the list shows it. */
static int PageAtKey(void) {
  struct termios modes;
  int terminal = EnterRawKeyboard(&modes);
  if (terminal < 0) return 1;
  static char page[8192];
  char key;
  int result = 0;
  while (result == 0 && read(STDIN_FILENO, &key, 1) == 1 && key != '0') {
    if (key != '1') continue;
    int fd = open("kovra.dat", O_RDONLY);
    if (fd < 0) return 2;
    memcpy(page, kHead, sizeof kHead - 1);
    size_t size = sizeof kHead - 1;
    unsigned char record[kRecordSize];
    for (unsigned row = 0; row < kPageRows; ++row) {
      if (read(fd, record, sizeof record) != (ssize_t)sizeof record) break;
      size += ShowRow(page + size, row, record);
    }
    close(fd);
    memcpy(page + size, kPause, sizeof kPause - 1);
    size += sizeof kPause - 1;
    if (write(STDOUT_FILENO, page, size) != (ssize_t)size) result = 1;
  }
  if (terminal) tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  return result;
}

int main(int argc, char** argv) {
  if (LearnGlyphs() != 0) return 1;
  return argc > 1 && strcmp(argv[1], "at-key") == 0 ? PageAtKey() : ListBase();
}
