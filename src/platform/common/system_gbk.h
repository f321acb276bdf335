// The system's half of the code-page conversion (platform/codepage.h): each system's
// backend answers, one code at a time, what its own GBK converter makes of it. The shared
// half (common/codepage.cpp) asks it once, on first use, to fill its tables, and does the
// walk over the input, and so the replacement of invalid input, itself.
#pragma once

#include <memory>

class SystemGbk {
 public:
  virtual ~SystemGbk() = default;

  // The one UTF-16 unit that the system's converter gives for `length` (1 or 2) GBK bytes;
  // false when it gives none, or more than one.
  virtual bool UnitOf(const char* bytes, int length, char16_t* unit) = 0;
  // The GBK bytes that the system's converter gives for the BMP code point `point`, exactly
  // (no best fit, no default character): their number (1 or 2), or 0 when there are none.
  virtual int BytesOf(char16_t point, unsigned char bytes[2]) = 0;
};

// The system's converter, for the time the tables are being filled. A converter that could
// not be opened answers none for every code.
std::unique_ptr<SystemGbk> OpenSystemGbk();
