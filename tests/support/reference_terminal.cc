/*
 * Replays drawing bytes on a model of the screen and stops at the first thing it cannot accept.
 * The loop in TerminalApply picks a handler by the byte at `at`: escape sequences, line moves, or
 * characters. A handler that succeeds has changed the terminal and moved `at` past its input, so
 * the loop always advances. They share `past_last_column`: writing the last column sets it, CR and
 * the CSI moves clear it, and while it is set, characters, BS and erases from the cursor are
 * refused. After a failure the terminal keeps what was applied so far, possibly with a cursor off
 * the screen.
 */
#include "tests/support/reference_terminal.h"

#include <vector>

namespace {

// Blanks from `column` of `row` to the end of `last_row`.
void EraseFrom(ReferenceTerminal& terminal, int row, int column, int last_row) {
  // The step resets `column`, so the first row is erased from the given column and later rows from
  // 1; the cursor stays put.
  for (; row <= last_row; ++row, column = 1) {
    for (; column <= kScreenColumns; ++column) terminal.cells[row - 1][column - 1] = U' ';
  }
}

// A control sequence "ESC [ params final" at `at`; false when malformed.
bool ApplyControl(ReferenceTerminal& terminal, std::string_view bytes, size_t& at) {
  if (at + 1 >= bytes.size() || bytes[at + 1] != '[') return false;
  // One entry stands ready, so "ESC [ H" has one left-out parameter and "ESC [ ; 5 H" gives {-1,
  // 5}: row 1, column 5.
  std::vector<int> params(1, -1);  // -1: left out, the default
  size_t i = at + 2;
  for (; i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';'); ++i) {
    if (bytes[i] == ';') {
      params.push_back(-1);
    } else {
      int& p = params.back();
      p = (p < 0 ? 0 : p) * 10 + (bytes[i] - '0');
      // Checked after each digit, so a long run of digits cannot overflow the int.
      if (p > 999) return false;
    }
  }
  if (i == bytes.size()) return false;
  // An explicit 0 is not taken as left out: "ESC [ 0 H" sets row 0 and fails the range check at
  // the end.
  auto param = [&](size_t n) { return n < params.size() && params[n] >= 0 ? params[n] : 1; };
  switch (bytes[i]) {
    case 'H':
      if (params.size() > 2) return false;
      terminal.row = param(0);
      terminal.column = param(1);
      terminal.past_last_column = false;
      break;
    case 'G':
      if (params.size() > 1) return false;
      terminal.column = param(0);
      terminal.past_last_column = false;
      break;
    case 'K':
      if (params.size() != 1 || params[0] > 0 || terminal.past_last_column) return false;
      EraseFrom(terminal, terminal.row, terminal.column, terminal.row);
      break;
    case 'J':
      if (params.size() != 1) return false;
      // Erasing everything does not depend on the cursor, so it is allowed even after the last
      // column was written.
      if (params[0] == 2) {
        EraseFrom(terminal, 1, 1, kScreenRows);
      } else if (params[0] <= 0 && !terminal.past_last_column) {
        EraseFrom(terminal, terminal.row, terminal.column, kScreenRows);
      } else {
        return false;
      }
      break;
    default: return false;
  }
  at = i + 1;
  return terminal.row >= 1 && terminal.row <= kScreenRows && terminal.column >= 1 &&
         terminal.column <= kScreenColumns;
}

// The gaps give 0: 0x80 to 0xBF are continuation bytes, 0xC0 and 0xC1 could only start overlong
// forms, and leads above 0xF4 lie past U+10FFFF.
size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// One well-formed UTF-8 character at `at`; false for a control character,
// a broken or overlong form, or a surrogate.
bool ApplyCharacter(ReferenceTerminal& terminal, std::string_view bytes, size_t& at) {
  unsigned char lead = static_cast<unsigned char>(bytes[at]);
  size_t length = Utf8Length(lead);
  if (length == 0 || at + length > bytes.size()) return false;
  // The shift leaves the lead's payload bits: for 0xD0 0x9E the mask is 0x1F, giving 0x10, and the
  // next byte makes it 0x41E.
  char32_t ch = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    unsigned char next = static_cast<unsigned char>(bytes[at + i]);
    if ((next & 0xC0) != 0x80) return false;
    ch = ch << 6 | (next & 0x3F);
  }
  // Indexed by length, to refuse overlong forms: 0xE0 0x80 0x80 decodes to 0, below 0x800.
  static const char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (ch < kSmallest[length] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return false;
  if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) return false;  // C0, DEL and C1 controls
  if (terminal.past_last_column) return false;
  terminal.cells[terminal.row - 1][terminal.column - 1] = ch;
  if (terminal.column < kScreenColumns) {
    ++terminal.column;
  } else {
    // The column stays at the last one, so it remains a valid index while the flag marks it as
    // unreliable.
    terminal.past_last_column = true;  // autowrap off
  }
  at += length;
  return true;
}

// CR to column 1; LF one row down, leaving the column (output is raw); BS
// one column back.
bool ApplyLineMove(ReferenceTerminal& terminal, char byte, size_t& at) {
  ++at;
  switch (byte) {
    case '\r':
      terminal.column = 1;
      terminal.past_last_column = false;
      return true;
    case '\n':
      if (terminal.row == kScreenRows) return false;  // it would scroll the screen
      // The flag is left as it is, so after a full row LF alone does not permit the next
      // character.
      ++terminal.row;
      return true;
    default:
      if (terminal.past_last_column || terminal.column == 1) return false;
      --terminal.column;
      return true;
  }
}

}  // namespace

bool TerminalApply(ReferenceTerminal& terminal, std::string_view bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    char byte = bytes[at];
    bool understood = byte == '\x1b' ? ApplyControl(terminal, bytes, at)
                      : byte == '\r' || byte == '\n' || byte == '\b'
                          ? ApplyLineMove(terminal, byte, at)
                          : ApplyCharacter(terminal, bytes, at);
    if (!understood) return false;
  }
  return true;
}
