// A byte-set of UTF-16 little-endian units seen as the units themselves, so that the
// code-page calls read and write such a byte-set in place.
#pragma once

#include <bit>

#include "platform/text.h"

static_assert(std::endian::native == std::endian::little,
              "UTF-16 byte-sets hold little-endian units, read in place");

// The units of `wide`: its bytes taken two by two. The storage of a byte-set comes from
// the allocator, aligned for any unit.
inline char16_t* WideUnits(ByteSet& wide) {
  return reinterpret_cast<char16_t*>(wide.data());
}
inline const char16_t* WideUnits(const ByteSet& wide) {
  return reinterpret_cast<const char16_t*>(wide.data());
}
