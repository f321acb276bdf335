// Plain reference forms of the text operations for the fuzz targets: each walks the text
// one character at a time (two bytes for a byte of 0x80 or above, one byte for a lead byte
// at the very end) and does the obvious thing, with no shortcut. Offsets are 0-based.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace reference {

using Bytes = std::string;

inline std::size_t CharLength(const Bytes& text, std::size_t i) {
  return static_cast<unsigned char>(text[i]) >= 0x80 && i + 1 < text.size() ? 2 : 1;
}

// The first `marker` at a character start at or after `from` (itself a character start).
inline std::size_t Find(const Bytes& text, const Bytes& marker, std::size_t from) {
  for (std::size_t i = from; i < text.size(); i += CharLength(text, i)) {
    if (i + marker.size() <= text.size() && text.compare(i, marker.size(), marker) == 0) return i;
  }
  return Bytes::npos;
}

inline std::vector<Bytes> Split(const Bytes& text, const Bytes& separator) {
  std::vector<Bytes> pieces;
  if (text.empty()) return pieces;
  if (separator.empty()) return {text};
  std::size_t start = 0;
  for (std::size_t at = Find(text, separator, 0); at != Bytes::npos;
       at = start < text.size() ? Find(text, separator, start) : Bytes::npos) {
    pieces.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  if (start < text.size()) pieces.push_back(text.substr(start));
  return pieces;
}

inline Bytes ReplaceAll(const Bytes& text, const Bytes& from, const Bytes& to) {
  if (from.empty()) return text;
  Bytes result;
  std::size_t start = 0;
  for (std::size_t at = Find(text, from, 0); at != Bytes::npos;
       at = start < text.size() ? Find(text, from, start) : Bytes::npos) {
    result += text.substr(start, at - start) + to;
    start = at + from.size();
  }
  if (start < text.size()) result += text.substr(start);
  return result;
}

inline bool IsSpace(const Bytes& text, std::size_t i, std::size_t length) {
  if (length == 1) return text[i] == ' ';
  return static_cast<unsigned char>(text[i]) == 0xA1 &&
         static_cast<unsigned char>(text[i + 1]) == 0xA1;
}

// Leading and trailing characters that are spaces (ASCII or full-width) removed.
inline Bytes Trim(const Bytes& text) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); i += CharLength(text, i)) starts.push_back(i);
  std::size_t first = 0, last = starts.size();
  while (first < last && IsSpace(text, starts[first], CharLength(text, starts[first]))) ++first;
  while (last > first && IsSpace(text, starts[last - 1], CharLength(text, starts[last - 1])))
    --last;
  if (first == last) return Bytes();
  const std::size_t begin = starts[first];
  const std::size_t end = starts[last - 1] + CharLength(text, starts[last - 1]);
  return text.substr(begin, end - begin);
}

// The longest head of `text` of at most `most` bytes that ends at the end of a character.
inline Bytes Head(const Bytes& text, std::size_t most) {
  std::size_t end = 0;
  for (std::size_t i = 0; i < text.size(); i += CharLength(text, i)) {
    if (i + CharLength(text, i) > most) break;
    end = i + CharLength(text, i);
  }
  return text.substr(0, end);
}

// Leading characters that are spaces removed.
inline Bytes TrimLeading(const Bytes& text) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text, i, CharLength(text, i))) i += CharLength(text, i);
  return text.substr(i);
}

// The piece of `text` from `from` (0-based, the character start just after a marker's
// offset) up to the first `endMarker` found from there; empty when it is not found or
// `from` lies past the text.
inline Bytes UpTo(const Bytes& text, std::size_t from, const Bytes& endMarker) {
  if (from >= text.size()) return Bytes();
  const std::size_t end = Find(text, endMarker, from);
  return end == Bytes::npos ? Bytes() : text.substr(from, end - from);
}

}  // namespace reference
