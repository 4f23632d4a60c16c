/* The floor for velmora's train entry: a program that takes its keys from
   standard input to their end, makes kovra.dat anew as the entry does (the
   name made, its folder synced), and adds N records to it, each written at
   the end and on the disk (fdatasync) before the next.

     bench_entry_floor N */
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kRecordSize = 35 };

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  long records = strtol(argv[1], NULL, 10);
  char keys[4096];
  ssize_t n;
  while ((n = read(STDIN_FILENO, keys, sizeof keys)) > 0) continue;
  if (n < 0) return 1;
  int fd = open("kovra.dat", O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  int folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || folder < 0 || fsync(folder) != 0 || close(folder) != 0) return 1;
  unsigned char record[kRecordSize];
  memset(record, 0, sizeof record);
  for (long i = 0; i < records; ++i) {
    record[0] = (unsigned char)i;
    record[1] = (unsigned char)(i >> 8);
    if (write(fd, record, sizeof record) != (ssize_t)sizeof record || fdatasync(fd) != 0) return 1;
  }
  return close(fd) != 0;
}
