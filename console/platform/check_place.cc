/*
 * Formats check locations as text.
 */
#include "console/platform/check_place.h"

#include <cstdio>

std::string CheckLocation(CheckPlace where) {
  // Nine characters and the ending zero fit: 0x07CA and 0x003E give 07CA:003E.
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(where.group),
                static_cast<unsigned>(where.number));
  return text;
}
