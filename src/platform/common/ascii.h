// Small operations on ASCII text that the backends share: header names, host names,
// settings keys and cookie attributes compare without case and lose their blanks here.
// Bytes of 0x80 and above pass through unchanged.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

inline char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string LowerText(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

inline bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (Lower(s[i]) != Lower(prefix[i])) return false;
  return true;
}

// Without the spaces and tabs at either end.
inline std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

inline bool IsAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

inline bool IsAsciiHexDigit(char c) {
  return IsAsciiDigit(c) || (Lower(c) >= 'a' && Lower(c) <= 'f');
}

// A host as it may stand in a URL or a setting: letters, digits, '-', '.' and '_', or an
// IPv6 address in brackets (hexadecimal digits, ':' and '.').
inline bool IsHostName(std::string_view host) {
  if (host.empty()) return false;
  if (host.front() == '[')
    return host.size() > 2 && host.back() == ']' &&
           std::all_of(host.begin() + 1, host.end() - 1,
                       [](char c) { return IsAsciiHexDigit(c) || c == ':' || c == '.'; });
  return std::all_of(host.begin(), host.end(), [](char c) {
    return IsAsciiDigit(c) || (Lower(c) >= 'a' && Lower(c) <= 'z') || c == '-' || c == '.' ||
           c == '_';
  });
}
