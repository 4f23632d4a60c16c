// Typed fields: the operator answers a prompt with one line, and the program
// takes one number or one bounded text from it and drops the rest.
//
// How the fields share the keyboard's lines:
// - One line buffer serves every field. ConsoleIn fills it with one line
//   that the operator typed and ended with Enter (at most 126 characters,
//   then CR LF), and the fields read it from a position that only moves on.
// - A field takes the next line only when the buffer is used up. Every field
//   read ends by skipping the rest of its line, so each one waits for a new
//   line. A number field goes on taking lines while they hold nothing but
//   blanks: Enter alone moves it to the next row, where it waits again with
//   no new prompt. A text field takes the line it gets, an empty one too.
// - The line skip at the end of each field read drops what the field did not
//   take (a second word, a text's characters past `max`, a number's past
//   its 32nd) up to and with the line's CR LF; it never waits for a key.
//   A new run starts with no line (console_run.h).
// - While IoStatus holds a failure, a field reads and skips nothing, and the
//   check at its end stops the program: a caller never gets a failed field.
// - The caller writes the prompt first, as a write statement of its own, so
//   that it is on the screen while the field waits. The typing is echoed
//   behind it, and the echo of Enter leaves the cursor at the start of the
//   next row.
// - A field asked again in place (PromptAt, the time field) blanks its
//   columns, puts the cursor back and reads a new line, until the answer
//   will do.
#ifndef VELMORA_CONSOLE_FIELD_INPUT_H_
#define VELMORA_CONSOLE_FIELD_INPUT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "console/io_check.h"

// Reads one number: blanks and empty lines before it are skipped, the token
// is at most 32 characters, and the low 16 bits of its value are given. A
// token that is no number ends the program with error 106. Can stop the
// program.
uint16_t ReadNumberLine(CheckPlace where);

// Reads the next line, up to `max` characters of it, exactly as typed. Can
// stop the program.
std::string ReadTextLine(uint8_t max, CheckPlace where);

// Blanks `width` columns from `column`, `row` on, writes `label` there and
// reads the next line whole behind it. Can stop the program.
std::string ReadTextAt(int column, int row, uint8_t width, std::string_view label = {});

// A labelled field at `column`, `row`, asked again in place until the answer
// is not empty. Gives the label and the answer, at most 255 characters. Can
// stop the program.
std::string PromptAt(uint8_t column, uint8_t row, std::string_view label);

struct ParsedNumber {
  int32_t value = 0;
  bool ok = false;
};

// Leading blanks, then nothing but an optional sign and decimal digits or
// "$" and hexadecimal digits, within 32 bits.
ParsedNumber ParseNumber(std::string_view text);

#endif  // VELMORA_CONSOLE_FIELD_INPUT_H_
