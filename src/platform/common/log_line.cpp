#include "platform/log_line.h"

#include <cstdio>

std::string LoggedValue(std::string_view value) {
  std::size_t cut = value.size();
  if (cut > kMostLoggedBytes) {
    cut = kMostLoggedBytes;
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
  }
  std::string shown;
  shown.reserve(cut + 3);
  for (unsigned char c : value.substr(0, cut)) {
    if (c < 0x20 || c == 0x7F) {
      static const char kHex[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += kHex[c >> 4];
      shown += kHex[c & 0xF];
    } else {
      shown += static_cast<char>(c);
    }
  }
  if (cut < value.size()) shown += "...";
  return shown;
}

void WriteLogLine(const std::string& line) {
  const std::string whole = line + "\n";
  std::fputs(whole.c_str(), stderr);
}
