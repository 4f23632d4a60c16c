#include "console/helpers.h"

#include "console/io_check.h"
#include "console/platform/file_services.h"

std::string RepeatChar(char ch, uint8_t n) { return std::string(n, ch); }

std::string NumberText(int32_t n) { return std::to_string(n); }

std::string PadLeft(std::string_view text, int width) {
  std::string result;
  if (width > static_cast<int>(text.size())) result.assign(width - text.size(), ' ');
  result += text;
  return result;
}

bool FileExists(const std::string& name) {
  FileHandle file;
  IoStatus = FileOpen(file, name);
  if (IoStatus == 0) IoStatus = FileClose(file);
  bool exists = IoStatus == 0;
  IoStatus = 0;
  return exists;
}
