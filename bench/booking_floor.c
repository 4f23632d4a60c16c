/* The floors for velmora's bookings: a program that books tickets in the
   folder it is started in.

   usage: bench_booking_floor bare|office INDEX...

   It starts once a byte comes on its standard input, as velmora starts
   booking once its keys come. Each INDEX is a booking: it takes one seat of
   the train at that index and appends to kovra.txt the ticket that velmora
   logs for the answers the benchmark types (Ann, P1, 5).
   - bare: the least a durable booking needs: the ticket appended and
     synced, the record with its count lowered written and synced, the
     files open for the whole run and the base read once, at the start.
   - office: a window's booking among several windows, each lock waited for
     in the kernel's queue (F_OFD_SETLKW), on velmora's ranges
     (office_files.h): the base opened, the records up to the train's read
     under a shared lock, the hold on the train, the log opened and its
     tail read under its lock, and the commit as booking.h has it: the
     commit byte, the log, the record read back under its lock, the side
     file written and synced, the ticket, the record, the side file
     cleared; then the log and the base closed. The lengths come from
     lseek, never fstat: a look at a file's times makes the kernel time its
     next change finely (file_services.cc). */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kRecordSize = 35, kSeatAt = 33, kSideFileBytes = 98, kTail = 4096 };
static const int64_t kCommitByte = (int64_t)1 << 62;

static int Lock(int fd, int16_t type, int64_t start, int64_t length) {
  struct flock lock = {.l_type = type, .l_whence = SEEK_SET, .l_start = start, .l_len = length};
  return fcntl(fd, type == F_UNLCK ? F_OFD_SETLK : F_OFD_SETLKW, &lock);
}

/* The ticket of `record` as velmora writes it. */
static int Ticket(char* text, size_t size, const unsigned char* record) {
  unsigned length = record[2] < 20 ? record[2] : 20;
  return snprintf(text, size,
                  "Name: Ann\r\nPassport number: P1\r\nTrain number: %u\r\nDestination: %.*s\r\n"
                  "Departure: %02u:%02u\r\nSeat: 5\r\n------------------------------------\r\n",
                  record[0] | record[1] << 8, (int)length, (const char*)record + 3, record[28],
                  record[27]);
}

static int Lower(unsigned char* record) {
  unsigned seat = record[kSeatAt] | record[kSeatAt + 1] << 8;
  if (seat == 0) return -1;
  --seat;
  record[kSeatAt] = (unsigned char)seat;
  record[kSeatAt + 1] = (unsigned char)(seat >> 8);
  return 0;
}

/* The bare booking of the record at `at`, kept in `record`. Gives 0 or -1. */
static int BookBare(int base, int log, unsigned char* record, int64_t at) {
  char ticket[256];
  int size = Ticket(ticket, sizeof ticket, record);
  if (write(log, ticket, (size_t)size) != size || fdatasync(log) != 0 || Lower(record) != 0 ||
      pwrite(base, record, kRecordSize, at) != kRecordSize || fdatasync(base) != 0)
    return -1;
  return 0;
}

/* The commit of booking.h with the hold taken. Gives 0 or -1. */
static int Commit(int base, int log, int side, int64_t at) {
  unsigned char record[kRecordSize];
  char ticket[256];
  char side_bytes[kSideFileBytes + sizeof ticket] = "VBK1";
  if (Lock(base, F_WRLCK, kCommitByte, 1) != 0 || Lock(log, F_WRLCK, 0, 0) != 0 ||
      Lock(base, F_WRLCK, at, kRecordSize) != 0 ||
      pread(base, record, kRecordSize, at) != kRecordSize)
    return -1;
  int size = Ticket(ticket, sizeof ticket, record);
  memcpy(side_bytes + kSideFileBytes - 4, ticket, (size_t)size);
  if (pwrite(side, side_bytes, kSideFileBytes + (size_t)size, 0) < 0 || fdatasync(side) != 0 ||
      write(log, ticket, (size_t)size) != size || fdatasync(log) != 0 ||
      Lock(log, F_UNLCK, 0, 0) != 0 || Lower(record) != 0 ||
      pwrite(base, record, kRecordSize, at) != kRecordSize || fdatasync(base) != 0 ||
      Lock(base, F_UNLCK, at, kRecordSize) != 0 || pwrite(side, "\0\0\0\0", 4, 0) != 4 ||
      Lock(base, F_UNLCK, kCommitByte, 1) != 0)
    return -1;
  return 0;
}

/* A window's booking of the train at `index`. Gives 0 or -1. */
static int BookInOffice(int64_t index) {
  int64_t at = index * kRecordSize;
  unsigned char record[kRecordSize];
  char tail[kTail];
  int base = open("kovra.dat", O_RDWR);
  if (base < 0 || Lock(base, F_RDLCK, 0, at + kRecordSize) != 0) return -1;
  for (int64_t i = 0; i <= index; ++i) {
    if (read(base, record, kRecordSize) != kRecordSize) return -1;
  }
  if (Lock(base, F_UNLCK, 0, at + kRecordSize) != 0 ||
      Lock(base, F_WRLCK, kCommitByte + 1 + index, 1) != 0)
    return -1;
  int log = open("kovra.txt", O_RDWR | O_APPEND | O_CREAT, 0666);
  off_t end = log < 0 ? -1 : lseek(log, 0, SEEK_END);
  off_t from = end > kTail ? end - kTail : 0;
  if (end < 0 || Lock(log, F_WRLCK, 0, 0) != 0 ||
      pread(log, tail, (size_t)(end - from), from) != end - from || Lock(log, F_UNLCK, 0, 0) != 0)
    return -1;
  int side = open("kovra.dat-journal", O_RDWR | O_CREAT, 0666);
  if (side < 0 || Commit(base, log, side, at) != 0) return -1;
  return close(side) | close(log) | close(base); /* the close lets go of the hold */
}

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  char start;
  if (read(STDIN_FILENO, &start, 1) != 1) return 1;
  if (strcmp(argv[1], "office") == 0) {
    for (int booking = 2; booking < argc; ++booking) {
      if (BookInOffice(atol(argv[booking])) != 0) return 1;
    }
    return 0;
  }
  int base = open("kovra.dat", O_RDWR);
  int log = open("kovra.txt", O_WRONLY | O_APPEND | O_CREAT, 0666);
  off_t length = base < 0 ? -1 : lseek(base, 0, SEEK_END);
  unsigned char* records = length > 0 ? malloc((size_t)length) : NULL;
  if (log < 0 || !records || pread(base, records, (size_t)length, 0) != length) return 1;
  for (int booking = 2; booking < argc; ++booking) {
    int64_t at = atol(argv[booking]) * kRecordSize;
    if (at < 0 || at + kRecordSize > length || BookBare(base, log, records + at, at) != 0) return 1;
  }
  return 0;
}
