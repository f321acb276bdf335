#include "settings/host_grammar.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// The longest host name the domain system allows.
constexpr std::size_t kLongestHostName = 253;

bool IsAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsAsciiHexDigit(char c) {
  return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsNameCharacter(char c) {
  return IsAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
         c == '.' || c == '_';
}

// A dotted IPv4 address: four decimal numbers 0 to 255.
bool IsIpv4(std::string_view text) {
  int parts = 0;
  for (;;) {
    const std::size_t dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    if (!IsDigits(part) || part.size() > 3 || std::stoi(std::string(part)) > 255) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return parts == 4;
}

// The groups of one side of an IPv6 address's "::" (or of the whole address) in `groups`;
// false when one is malformed. The last may be an IPv4 address, which counts as two.
bool CountIpv6Groups(std::string_view side, bool mayEndInIpv4, int& groups) {
  groups = 0;
  if (side.empty()) return true;
  for (;;) {
    const std::size_t colon = side.find(':');
    const std::string_view group = side.substr(0, colon);
    if (colon == std::string_view::npos && mayEndInIpv4 &&
        group.find('.') != std::string_view::npos) {
      groups += 2;
      return IsIpv4(group);
    }
    if (group.empty() || group.size() > 4 ||
        !std::all_of(group.begin(), group.end(), IsAsciiHexDigit))
      return false;
    ++groups;
    if (colon == std::string_view::npos) return true;
    side.remove_prefix(colon + 1);
  }
}

// An IPv6 address as written between brackets: eight groups of one to four hex digits,
// the last two of which may be written as an IPv4 address, and one "::" at most standing
// for one or more groups of zeros.
bool IsIpv6(std::string_view text) {
  const std::size_t gap = text.find("::");
  if (gap != std::string_view::npos && text.find("::", gap + 1) != std::string_view::npos)
    return false;
  int before = 0, after = 0;
  if (gap == std::string_view::npos) return CountIpv6Groups(text, true, before) && before == 8;
  return CountIpv6Groups(text.substr(0, gap), false, before) &&
         CountIpv6Groups(text.substr(gap + 2), true, after) && before + after <= 7;
}

bool IsPort(std::string_view port) {
  if (!IsDigits(port) || port.size() > 5) return false;
  const long number = std::strtol(std::string(port).c_str(), nullptr, 10);
  return number >= 1 && number <= 65535;
}

// Whether `text` starts with `prefix` (lower-case ASCII), in any case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char lower, char c) {
           return c == lower || (lower >= 'a' && lower <= 'z' && c == lower - 'a' + 'A');
         });
}

}  // namespace

bool IsDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsAsciiDigit);
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool IsHostSetting(std::string_view value) {
  std::string_view port;
  bool hasPort = false;
  if (!value.empty() && value.front() == '[') {
    const std::size_t close = value.find(']');
    if (close == std::string_view::npos || !IsIpv6(value.substr(1, close - 1))) return false;
    const std::string_view rest = value.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return false;
      hasPort = true;
      port = rest.substr(1);
    }
  } else {
    std::string_view name = value;
    const std::size_t colon = value.find(':');
    if (colon != std::string_view::npos) {
      hasPort = true;
      name = value.substr(0, colon);
      port = value.substr(colon + 1);
    }
    if (name.empty() || name.size() > kLongestHostName ||
        !std::all_of(name.begin(), name.end(), IsNameCharacter))
      return false;
  }
  return !hasPort || IsPort(port);
}

bool IsAddressSetting(std::string_view value) {
  std::size_t schemeLength = 0;
  if (StartsWithNoCase(value, "http://")) {
    schemeLength = 7;
  } else if (StartsWithNoCase(value, "https://")) {
    schemeLength = 8;
  } else {
    return false;
  }
  for (unsigned char c : value)
    if (c <= ' ' || c > '~') return false;
  const std::string_view rest = value.substr(schemeLength);
  return IsHostSetting(rest.substr(0, rest.find_first_of("/?#")));
}
