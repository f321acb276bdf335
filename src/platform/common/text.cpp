// The text operations over GBK bytes.
//
// Searches walk the text one character at a time from their start position: one
// byte for a byte below 0x80, two for a byte of 0x80 or above. To stay fast on long
// replies the case-sensitive search jumps with memchr to the next byte equal to the
// marker's first byte and checks from the bytes before it whether the walk would
// reach it, so it never compares at a position the walk steps over.
#include "platform/text.h"

#include <charconv>
#include <cstring>
#include <unordered_map>

#include "platform/codepage.h"
#include "platform/common/ascii.h"

namespace {

bool IsHigh(unsigned char byte) {
  return byte >= 0x80;
}

// Length in bytes of the character that starts at `i` (a lead byte at the very end is
// a character of one byte).
std::size_t CharLength(std::string_view text, std::size_t i) {
  return (IsHigh(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
}

// The length of the ASCII space (1) or full-width space (2) at `i`, or 0 when the
// character there is not a space.
std::size_t SpaceLength(std::string_view text, std::size_t i) {
  unsigned char byte = static_cast<unsigned char>(text[i]);
  if (byte == ' ') return 1;
  if (byte == 0xA1 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xA1)
    return 2;
  return 0;
}

// Whether the 0-based position `x` starts a character, given that `known` (at or
// before x) does. The bytes right before x that are 0x80 or above form a run of
// lead/trail pairs beginning at a character start (the byte before the run is below
// 0x80 and ends a character, or the run begins at `known`), so x starts a character
// exactly when that run has even length.
bool IsCharStart(const unsigned char* s, std::size_t known, std::size_t x) {
  std::size_t run = 0;
  while (x - run > known && IsHigh(s[x - run - 1])) ++run;
  return run % 2 == 0;
}

// 0-based position of the first match at or after the 0-based character start
// `start`, or npos. Candidates come from memchr on the marker's first byte; a
// candidate on the second byte of a character is skipped. The alignment checks look
// at each byte of the text at most once.
std::size_t FindFrom(const Text& text, const Text& marker, std::size_t start) {
  const std::size_t n = text.size(), m = marker.size();
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char first = static_cast<unsigned char>(marker[0]);
  std::size_t walk = start;  // always a character start
  while (walk < n && n - walk >= m) {
    const void* hit = std::memchr(s + walk, first, n - walk - m + 1);
    if (hit == nullptr) return Text::npos;
    const std::size_t candidate = static_cast<const unsigned char*>(hit) - s;
    if (!IsCharStart(s, walk, candidate)) {
      walk = candidate + 1;  // the candidate was a second byte; a character starts after it
      continue;
    }
    if (std::memcmp(s + candidate, marker.data(), m) == 0) return candidate;
    walk = candidate + (IsHigh(s[candidate]) ? 2 : 1);
  }
  return Text::npos;
}

std::size_t FindFromNoCase(const Text& text, const Text& marker, std::size_t start) {
  const std::size_t n = text.size(), m = marker.size();
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* k = reinterpret_cast<const unsigned char*>(marker.data());
  for (std::size_t i = start; i < n && n - i >= m; i += IsHigh(s[i]) ? 2 : 1) {
    // Walk the candidate by the text's characters: both bytes of a double-byte
    // character compare exactly, ASCII bytes without regard to case.
    std::size_t j = 0;
    while (j < m) {
      if (IsHigh(s[i + j])) {
        if (s[i + j] != k[j]) break;
        if (j + 1 < m && s[i + j + 1] != k[j + 1]) break;
        j += 2;
      } else {
        if (Lower(text[i + j]) != Lower(marker[j])) break;
        ++j;
      }
    }
    if (j >= m) return i;
  }
  return Text::npos;
}

template <typename Finder>
int FindWith(const Text& text, const Text& marker, int from, Finder finder) {
  if (from < 1) from = 1;
  if (static_cast<std::size_t>(from) > text.size()) return -1;
  if (marker.empty()) return 1;
  std::size_t found = finder(text, marker, static_cast<std::size_t>(from - 1));
  return found == Text::npos ? -1 : static_cast<int>(found + 1);
}

}  // namespace

Text GbkFromUtf8(std::string_view utf8) {
  if (utf8.empty()) return Text();
  const int length = static_cast<int>(utf8.size());
  int units = CodePageToWide(kCodePageUtf8, utf8.data(), length, nullptr, 0);
  std::u16string wide(static_cast<std::size_t>(units), u'\0');
  CodePageToWide(kCodePageUtf8, utf8.data(), length, wide.data(), units);
  int bytes = WideToCodePage(kCodePageAnsi, wide.data(), units, nullptr, 0);
  Text result(static_cast<std::size_t>(bytes), '\0');
  WideToCodePage(kCodePageAnsi, wide.data(), units, result.data(), bytes);
  return result;
}

Text operator""_gbk(const char* utf8, std::size_t length) {
  // A literal lives as long as the program, so its address and length identify it;
  // the cache spares handlers that run once per row a conversion per call.
  struct Entry {
    std::size_t length;
    Text text;
  };
  thread_local std::unordered_map<const char*, Entry> cache;
  auto found = cache.find(utf8);
  if (found != cache.end() && found->second.length == length) return found->second.text;
  Text converted = GbkFromUtf8(std::string_view(utf8, length));
  if (cache.size() < 4096) cache.insert_or_assign(utf8, Entry{length, converted});
  return converted;
}

int TextFind(const Text& text, const Text& marker, int from) {
  return FindWith(text, marker, from, FindFrom);
}

int TextFindNoCase(const Text& text, const Text& marker, int from) {
  return FindWith(text, marker, from, FindFromNoCase);
}

std::vector<Text> TextSplit(const Text& text, const Text& separator) {
  std::vector<Text> pieces;
  if (text.empty()) return pieces;
  if (separator.empty()) {
    pieces.push_back(text);
    return pieces;
  }
  std::size_t start = 0;
  pieces.reserve(8);  // rows of a reply split into a handful of cells
  for (;;) {
    std::size_t found = start < text.size() ? FindFrom(text, separator, start) : Text::npos;
    if (found == Text::npos) break;
    pieces.emplace_back(text, start, found - start);
    start = found + separator.size();
  }
  if (start < text.size()) pieces.emplace_back(text, start, Text::npos);
  return pieces;
}

Text TextReplaceAll(const Text& text, const Text& from, const Text& to) {
  if (from.empty() || text.empty()) return text;
  Text result;
  std::size_t start = 0;
  for (;;) {
    std::size_t found = start < text.size() ? FindFrom(text, from, start) : Text::npos;
    if (found == Text::npos) break;
    result.append(text, start, found - start);
    result.append(to);
    start = found + from.size();
  }
  if (start < text.size()) result.append(text, start, Text::npos);
  return result;
}

Text TextTrim(std::string_view text) {
  const std::size_t n = text.size();
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t begin = 0;
  while (begin < n) {
    std::size_t space = SpaceLength(text, begin);
    if (space == 0) break;
    begin += space;
  }
  // The trailing bytes that could belong to spaces: ASCII spaces and A1 bytes. Which of
  // them really are spaces depends on where characters start, so the tail is walked
  // from its first character start; a trailing A1 A1 may be the second byte of one
  // character and the first of the next.
  std::size_t tail = n;
  while (tail > begin && (s[tail - 1] == ' ' || s[tail - 1] == 0xA1)) --tail;
  std::size_t end = tail;
  std::size_t i = tail;
  if (tail > begin && !IsCharStart(s, begin, tail)) {
    i = tail + 1;  // the character before the tail reaches into it
    end = i;
  }
  while (i < n) {
    std::size_t space = SpaceLength(text, i);
    if (space != 0) {
      i += space;
    } else {
      i += CharLength(text, i);
      end = i;
    }
  }
  return Text(text.substr(begin, end - begin));
}

bool TextStartsCharacter(std::string_view text, std::size_t known, std::size_t x) {
  return IsCharStart(reinterpret_cast<const unsigned char*>(text.data()), known, x);
}

bool TextIsBlank(const Text& text) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t space = SpaceLength(text, i);
    if (space == 0) return false;
    i += space;
  }
  return true;
}

namespace {
template <typename Map>
Text MapAscii(const Text& text, Map map) {
  Text result = text;
  for (std::size_t i = 0; i < result.size();) {
    if (IsHigh(static_cast<unsigned char>(result[i]))) {
      i += 2;
    } else {
      result[i] = map(result[i]);
      ++i;
    }
  }
  return result;
}
}  // namespace

Text TextUpper(const Text& text) {
  return MapAscii(text, Upper);
}

Text TextLower(const Text& text) {
  return MapAscii(text, Lower);
}

double TextToNumber(const Text& text) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < n && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  // The longest run of digits with at most one decimal point; read independently of
  // the process locale.
  const std::size_t begin = i;
  bool digits = false, point = false;
  while (i < n) {
    if (text[i] >= '0' && text[i] <= '9') {
      digits = true;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
    ++i;
  }
  if (!digits) return 0;
  double value = 0;
  std::from_chars(text.data() + begin, text.data() + i, value, std::chars_format::fixed);
  return negative ? -value : value;
}
