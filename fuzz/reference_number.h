// The number syntax of the typed fields, read a second way: digit strings
// are compared by length and by text instead of being accumulated, so the
// program's conversion has something independent to agree with.
#ifndef VELMORA_FUZZ_REFERENCE_NUMBER_H_
#define VELMORA_FUZZ_REFERENCE_NUMBER_H_

#include <cstdint>
#include <optional>
#include <string_view>

// A whole token: an optional sign, then decimal digits within the signed
// 32-bit range, or "$" and hexadecimal digits of at most 32 significant bits
// read as two's complement. Nothing else.
std::optional<int32_t> ReferenceNumber(std::string_view token);

// As ParseNumber reads a text: blanks (32 only) in front are skipped, and all
// the rest must be one number.
std::optional<int32_t> ReferenceParse(std::string_view text);

#endif  // VELMORA_FUZZ_REFERENCE_NUMBER_H_
