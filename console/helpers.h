// Small helpers that every screen shares.
#ifndef VELMORA_CONSOLE_HELPERS_H_
#define VELMORA_CONSOLE_HELPERS_H_

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr char kLineEnd[] = "\r\n";

// n copies of ch; 0 gives the empty text.
std::string RepeatChar(char ch, uint8_t n);

// The decimal text of n: a minus sign when negative, no leading zeros or
// blanks.
std::string NumberText(int32_t n);

// `text` behind as many blanks as bring it to `width`; never cut, and width 0
// leaves it unchanged. The field width of a write.
std::string PadLeft(std::string_view text, int width);

// True when the named file can be opened for reading and writing and closed
// again. Looks at IoStatus and clears it, without the check.
bool FileExists(const std::string& name);

#endif  // VELMORA_CONSOLE_HELPERS_H_
