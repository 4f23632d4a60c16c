#include "console/io_check.h"

#include "console/platform/console.h"

uint16_t IoStatus = 0;

void CheckResult(uint16_t error, CheckPlace where) {
  IoStatus = error;
  CheckIo(where);
}

void CheckIo(CheckPlace where) {
  if (IoStatus != 0) FailureStop(IoStatus, where);
}
