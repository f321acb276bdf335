// The search for the first of a few bytes in a run of bytes, the step that walks over long
// replies spend most of their time in. Which form of it a build has is chosen when the
// build is configured: sixteen bytes compared at a time where the compiler targets SSE2
// (every 64-bit x86, and 32-bit x86 built for it), one byte at a time elsewhere. Both find
// the same byte.
#pragma once

#include <array>
#include <cstddef>

// At most this many bytes are looked for at once.
inline constexpr std::size_t kMaxScanBytes = 6;

// The bytes looked for, and each of them repeated over a block of sixteen for a search that
// compares a block at a time; the blocks past `count` repeat the first byte, so that they
// never find a byte that is not looked for.
struct ScanBytes {
  std::array<unsigned char, kMaxScanBytes> bytes{};
  std::size_t count = 0;
  alignas(16) std::array<std::array<unsigned char, 16>, kMaxScanBytes> blocks{};
};

// `set` with `byte` added; at most kMaxScanBytes bytes are added to a set.
inline void AddScanByte(ScanBytes& set, unsigned char byte) {
  const std::size_t k = set.count++;
  set.bytes[k] = byte;
  if (k == 0) {
    for (std::array<unsigned char, 16>& block : set.blocks) block.fill(byte);
  } else {
    set.blocks[k].fill(byte);
  }
}

// The position of the first of the `n` bytes at `s` at or after `from` that is one of
// `set`, or `n` when none is (and when `from` is `n`). An empty set finds nothing.
std::size_t FindScanByte(const unsigned char* s, std::size_t from, std::size_t n,
                         const ScanBytes& set);
