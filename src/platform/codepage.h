// Code-page conversion between the ANSI code page (CP936, GBK), UTF-16 and UTF-8.
//
// Both calls take the same arguments and give results of the same kind:
//  - `count` is the number of input units, or -1 for input that ends at its first
//    zero (that zero is converted too and counted in the result);
//  - with `out` null (or `capacity` 0) the result is the number of output units
//    that the conversion needs;
//  - otherwise at most `capacity` units are written and the result is the number
//    written, or 0 when `capacity` is too small (nothing useful is written then).
// Invalid input never fails: invalid UTF-8 becomes U+FFFD (one per maximal
// invalid subpart), a character that CP936 cannot represent becomes "?" (one per
// code point; a lone surrogate too, and U+FFFD to UTF-8), and an incomplete or
// unmapped GBK sequence becomes "?" (U+003F): a lead byte (81-FE) with a trail byte
// (40-7E, 80-FE) is one sequence, a lead byte without one is a sequence of one byte.
// Which character each GBK code stands for is the system's own converter's, taken once
// on first use: 0x80 is the euro sign everywhere, while whether the user-defined areas,
// the unassigned codes and the byte FF map (to private-use characters) differs from
// system to system. After that first use, a conversion calls nothing of the system and
// may run on any thread.
#pragma once

#include <cstdint>

enum CodePage : unsigned { kCodePageAnsi = 0, kCodePageUtf8 = 65001 };

int CodePageToWide(CodePage codePage, const char* bytes, int count, char16_t* out, int capacity);
int WideToCodePage(CodePage codePage, const char16_t* wide, int count, char* out, int capacity);
