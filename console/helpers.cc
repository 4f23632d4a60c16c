/*
 * Builds short texts in memory and probes for a file by opening it, leaving no failure pending.
 */
#include "console/helpers.h"

#include <charconv>

#include "console/files/file_services.h"
#include "console/io_check.h"

std::string RepeatChar(char ch, uint8_t n) { return std::string(n, ch); }

FixedText<11> NumberChars(int32_t n) {
  FixedText<11> text;
  // Eleven characters hold the longest value, -2147483648, so to_chars cannot run out of room.
  text.size = static_cast<size_t>(
      std::to_chars(text.chars.data(), text.chars.data() + text.chars.size(), n).ptr -
      text.chars.data());
  return text;
}

std::string NumberText(int32_t n) { return std::string(NumberChars(n).view()); }

bool FileExists(const std::string& name) {
  FileHandle file;
  console_run.IoStatus = FileOpen(file, name);
  if (console_run.IoStatus == ErrorNumber::kNone) console_run.IoStatus = FileClose(file);
  bool exists = console_run.IoStatus == ErrorNumber::kNone;
  // Cleared so that a missing file does not stop the program at the next check.
  console_run.IoStatus = ErrorNumber::kNone;
  return exists;
}
