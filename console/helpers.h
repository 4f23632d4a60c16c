// Small helpers that every screen shares.
#ifndef VELMORA_CONSOLE_HELPERS_H_
#define VELMORA_CONSOLE_HELPERS_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr char kLineEnd[] = "\r\n";

// A text of up to `N` characters kept in place, for texts that are built
// often and must not allocate, the rows of the list among them. What does
// not fit is cut.
template <size_t N>
struct FixedText {
  std::array<char, N> chars{};
  size_t size = 0;

  [[nodiscard]] std::string_view view() const { return {chars.data(), size}; }
  void Append(std::string_view text) {
    size_t count = std::min(text.size(), N - size);
    std::copy_n(text.data(), count, chars.data() + size);
    size += count;
  }
  void AppendCopies(size_t count, char ch) {
    count = std::min(count, N - size);
    std::fill_n(chars.data() + size, count, ch);
    size += count;
  }
};

// n copies of ch; 0 gives the empty text.
std::string RepeatChar(char ch, uint8_t n);

// The decimal text of n: a minus sign when negative, no leading zeros or
// blanks; kept in place, or as a string.
FixedText<11> NumberChars(int32_t n);
std::string NumberText(int32_t n);

// Appends `text` behind as many blanks as bring it to `width`; never cut,
// and width 0 writes it unchanged. The field width of a write.
template <size_t N>
void AppendPadded(FixedText<N>& out, std::string_view text, int width) {
  if (width > static_cast<int>(text.size())) out.AppendCopies(width - text.size(), ' ');
  out.Append(text);
}

// True when the named file can be opened for reading and writing and closed
// again. Looks at IoStatus and clears it, without the check.
bool FileExists(const std::string& name);

#endif  // VELMORA_CONSOLE_HELPERS_H_
