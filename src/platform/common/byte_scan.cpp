// The byte search for processors without a wider form: one byte at a time.
#include "platform/byte_scan.h"

#include "platform/common/byte_by_byte_scan.h"

std::size_t FindScanByte(const unsigned char* s, std::size_t from, std::size_t n,
                         const ScanBytes& set) {
  return FindScanByteOneByOne(s, from, n, set);
}
