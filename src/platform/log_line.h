// What the program writes to standard error quotes every value in a bounded form, so that
// a huge value (a host set by mistake, a path built from it, a text from a service) or a
// terminal escape in one reaches the terminal as a short line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// What a line quotes of one value, at the most, in bytes.
constexpr std::size_t kMostLoggedBytes = 80;

// `value` as a line on standard error shows it: its first kMostLoggedBytes bytes (not
// ending inside a UTF-8 character), "..." after a cut, and every control byte as \xNN.
std::string LoggedValue(std::string_view value);

// Writes `line` and a line break to standard error in one write.
void WriteLogLine(const std::string& line);
