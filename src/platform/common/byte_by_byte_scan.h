// The byte search one byte at a time: the whole search where the processor has no wider
// form, and the last few bytes of the wider one.
#pragma once

#include "platform/byte_scan.h"

inline std::size_t FindScanByteOneByOne(const unsigned char* s, std::size_t from, std::size_t n,
                                        const ScanBytes& set) {
  for (std::size_t i = from; i < n; ++i) {
    for (std::size_t k = 0; k < set.count; ++k)
      if (s[i] == set.bytes[k]) return i;
  }
  return n;
}
