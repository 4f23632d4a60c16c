// Typed fields: the operator answers a prompt with one line, and the program
// takes one number or one bounded text from it and drops the rest.
#ifndef VELMORA_CONSOLE_FIELD_INPUT_H_
#define VELMORA_CONSOLE_FIELD_INPUT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "console/io_check.h"

// Reads one number: blanks and empty lines before it are skipped, the token
// is at most 32 characters, and the low 16 bits of its value are given. A
// token that is no number ends the program with error 106.
uint16_t ReadNumberLine(CheckPlace where = Here());

// Reads the next line, up to `max` characters of it, exactly as typed.
std::string ReadTextLine(uint8_t max, CheckPlace where = Here());

// Blanks `width` columns from `column`, `row` on, writes `label` there and
// reads the next line whole behind it.
std::string ReadTextAt(int column, int row, uint8_t width, std::string_view label = {});

// A labelled field at `column`, `row`, asked again in place until the answer
// is not empty. Gives the label and the answer, at most 255 characters.
std::string PromptAt(uint8_t column, uint8_t row, std::string_view label);

struct ParsedNumber {
  int32_t value = 0;
  bool ok = false;
};

// Leading blanks, then nothing but an optional sign and decimal digits or
// "$" and hexadecimal digits, within 32 bits.
ParsedNumber ParseNumber(std::string_view text);

// Forgets the rest of the current input line.
void ResetFieldInput();

#endif  // VELMORA_CONSOLE_FIELD_INPUT_H_
