// The byte search with SSE2: sixteen bytes are compared with every byte looked for at once,
// and the last few bytes one at a time.
#include <emmintrin.h>

#include "platform/byte_scan.h"
#include "platform/common/byte_by_byte_scan.h"

static_assert(kMaxScanBytes == 6, "the block comparison below is written for six bytes");

std::size_t FindScanByte(const unsigned char* s, std::size_t from, std::size_t n,
                         const ScanBytes& set) {
  if (set.count == 0) return n;
  __m128i lanes[kMaxScanBytes];
  for (std::size_t k = 0; k < kMaxScanBytes; ++k)
    lanes[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(set.blocks[k].data()));
  std::size_t i = from;
  for (; i + 16 <= n; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i hit = _mm_or_si128(
        _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(block, lanes[0]), _mm_cmpeq_epi8(block, lanes[1])),
            _mm_or_si128(_mm_cmpeq_epi8(block, lanes[2]), _mm_cmpeq_epi8(block, lanes[3]))),
        _mm_or_si128(_mm_cmpeq_epi8(block, lanes[4]), _mm_cmpeq_epi8(block, lanes[5])));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
  return FindScanByteOneByOne(s, i, n, set);
}
