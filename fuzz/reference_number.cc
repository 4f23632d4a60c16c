/*
 * Checks the form of a token before converting it: sign and "$" come off, each character left is
 * tested, leading zeros are cut, and the range is judged on the digits themselves. The standard
 * conversions therefore see only digits that fit in 32 bits.
 */
#include "fuzz/reference_number.h"

#include <string>

namespace {

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) {
  return IsDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string_view WithoutLeadingZeros(std::string_view digits) {
  size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? std::string_view() : digits.substr(first);
}

// Digit strings without leading zeros: the longer one is larger, and equal
// lengths compare as text.
bool DigitsAbove(std::string_view digits, std::string_view limit) {
  return digits.size() != limit.size() ? digits.size() > limit.size() : digits > limit;
}

}  // namespace

std::optional<int32_t> ReferenceNumber(std::string_view token) {
  bool negative = false;
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
    negative = token[0] == '-';
    token.remove_prefix(1);
  }
  bool hex = !token.empty() && token[0] == '$';
  if (hex) token.remove_prefix(1);
  if (token.empty()) return std::nullopt;
  for (char c : token) {
    if (!(hex ? IsHexDigit(c) : IsDecimalDigit(c))) return std::nullopt;
  }
  std::string_view significant = WithoutLeadingZeros(token);
  uint32_t bits = 0;
  if (hex) {
    // Eight hex digits fill 32 bits: "$FFFFFFFF" gives -1, and "$00000000FF" passes as 255 because
    // its zeros are already gone.
    if (significant.size() > 8) return std::nullopt;
    if (!significant.empty())
      bits = static_cast<uint32_t>(std::stoul(std::string(significant), nullptr, 16));
  } else {
    if (DigitsAbove(significant, negative ? "2147483648" : "2147483647")) return std::nullopt;
    // A token of zeros is empty by now, and stoull would throw on it; bits stays 0.
    if (!significant.empty()) bits = static_cast<uint32_t>(std::stoull(std::string(significant)));
  }
  // Negated as unsigned, so "-2147483648" keeps the bits 0x80000000 without signed overflow.
  if (negative) bits = ~bits + 1u;
  return static_cast<int32_t>(bits);
}

std::optional<int32_t> ReferenceParse(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  return ReferenceNumber(text.substr(first));
}
