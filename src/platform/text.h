// Program text and byte buffers, and the text operations the program relies on.
//
// A Text holds GBK (code page 936) bytes. Lengths and positions count bytes and
// positions are 1-based. A byte of 0x80 or above starts a double-byte character
// together with the byte after it; every search steps over such characters, so a
// match never starts on the second byte of a character.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using Text = std::string;                   // GBK bytes
using ByteSet = std::vector<std::uint8_t>;  // raw bytes: HTTP bodies, conversion buffers

// A GBK program text made from a UTF-8 literal of the source: "查询"_gbk.
// Characters without a GBK form become "?".
Text operator""_gbk(const char* utf8, std::size_t length);
Text GbkFromUtf8(std::string_view utf8);

// The 1-based position of the first `marker` in `text` at or after `from`, or -1.
// A `from` below 1 counts as 1; a `from` past the end finds nothing. An empty
// marker is found at position 1 whenever the text from `from` on is not empty.
int TextFind(const Text& text, const Text& marker, int from = 1);
// The same, comparing ASCII letters without regard to case.
int TextFindNoCase(const Text& text, const Text& marker, int from = 1);

// One piece before every separator (empty pieces included), and the rest after
// the last separator only when it is not empty. An empty separator gives the
// whole text as one piece (none when the text is empty).
std::vector<Text> TextSplit(const Text& text, const Text& separator);

// Every occurrence of `from` replaced by `to`, left to right, without rescanning.
Text TextReplaceAll(const Text& text, const Text& from, const Text& to);

// Whether the 0-based byte position `x` of `text` starts a character, given that the
// position `known` (at or before x) does. Looks only at the bytes between the two.
bool TextStartsCharacter(std::string_view text, std::size_t known, std::size_t x);

// Leading and trailing ASCII spaces and full-width spaces (A1 A1) removed.
Text TextTrim(std::string_view text);
// True when the text holds nothing but ASCII spaces and full-width spaces.
bool TextIsBlank(const Text& text);

// ASCII letters only; the bytes of double-byte characters stay as they are.
Text TextUpper(const Text& text);
Text TextLower(const Text& text);

// The decimal number at the front of `text`: leading blanks skipped, reading stops
// at the first byte that cannot continue the number, 0 when there is none.
double TextToNumber(const Text& text);
