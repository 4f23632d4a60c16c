// The lines that the console's line editor makes of a run of keys, worked
// out without the console: what the field reads are checked against.
#ifndef VELMORA_FUZZ_REFERENCE_LINE_EDITOR_H_
#define VELMORA_FUZZ_REFERENCE_LINE_EDITOR_H_

#include <string>
#include <vector>

// The lines confirmed with Enter, without their line end, before the keys
// run out or the break key comes. Characters of code 32 and above are
// typed, at most 126 a line; Backspace takes back one, Esc all; an extended
// key (0 and its scan code) and other control characters type nothing.
std::vector<std::string> ReferenceLines(const std::vector<int>& keys);

#endif  // VELMORA_FUZZ_REFERENCE_LINE_EDITOR_H_
