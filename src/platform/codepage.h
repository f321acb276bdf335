// Code-page conversion between the ANSI code page (CP936, GBK), UTF-16 and UTF-8.
//
// The two calls behave like the classic multi-byte/wide-character pair:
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
// The GBK mapping is glibc's CP936 (0x80 is the euro sign; the user-defined areas
// have no mapping).
#pragma once

#include <cstdint>

enum CodePage : unsigned { kCodePageAnsi = 0, kCodePageUtf8 = 65001 };

int CodePageToWide(CodePage codePage, const char* bytes, int count, char16_t* out, int capacity);
int WideToCodePage(CodePage codePage, const char16_t* wide, int count, char* out, int capacity);
