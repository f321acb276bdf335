// Fuzzes the text operations: the first byte gives the length of a marker taken from
// the input's end, the second a start position; the rest is the text. Each operation
// is checked against a plain walk over the characters or against its own laws.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "check.h"
#include "platform/text.h"
#include "reference.h"

namespace {

bool IsHigh(char c) {
  return static_cast<unsigned char>(c) >= 0x80;
}

int WalkFind(const Text& text, const Text& marker, int from) {
  if (from < 1) from = 1;
  if (from > static_cast<int>(text.size())) return -1;
  if (marker.empty()) return 1;
  for (std::size_t i = from - 1; i < text.size(); i += IsHigh(text[i]) ? 2 : 1) {
    if (i + marker.size() <= text.size() && text.compare(i, marker.size(), marker) == 0)
      return static_cast<int>(i + 1);
  }
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t markerLength = data[0] % 8;
  const int from = static_cast<int>(data[1] % 40) - 4;
  Text rest(reinterpret_cast<const char*>(data + 2), size - 2);
  if (markerLength > rest.size()) return 0;
  const Text marker = rest.substr(rest.size() - markerLength);
  const Text text = rest.substr(0, rest.size() - markerLength);

  const int found = TextFind(text, marker, from);
  FUZZ_CHECK(found == WalkFind(text, marker, from));
  if (found > 0 && !marker.empty()) FUZZ_CHECK(text.compare(found - 1, marker.size(), marker) == 0);
  // Upper-casing keeps every match of the case-free search. (From a later start the
  // search may walk the characters differently from the whole-text case mapping.)
  if (from <= 1) {
    FUZZ_CHECK(TextFindNoCase(TextUpper(text), TextUpper(marker), from) ==
               TextFindNoCase(text, marker, from));
  }

  if (!marker.empty()) {
    // Joining the pieces gives the text back, up to a separator at its very end.
    const std::vector<Text> pieces = TextSplit(text, marker);
    Text joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) joined += (i ? marker : "") + pieces[i];
    FUZZ_CHECK(joined == text || joined + marker == text);
    FUZZ_CHECK(TextReplaceAll(text, marker, marker) == text);
    FUZZ_CHECK(TextReplaceAll(text, marker, "") == [&] {
      Text all;
      for (const Text& piece : pieces) all += piece;
      return all;
    }());
  }

  const Text trimmed = TextTrim(text);
  FUZZ_CHECK(trimmed == reference::Trim(text));
  if (!marker.empty()) {
    FUZZ_CHECK(TextSplit(text, marker) == reference::Split(text, marker));
    FUZZ_CHECK(TextReplaceAll(text, marker, "<>") == reference::ReplaceAll(text, marker, "<>"));
  }
  FUZZ_CHECK(TextTrim(trimmed) == trimmed);
  FUZZ_CHECK(text.find(trimmed) != Text::npos);
  FUZZ_CHECK(TextIsBlank(text) == trimmed.empty());

  const Text upper = TextUpper(text), lower = TextLower(text);
  FUZZ_CHECK(upper.size() == text.size() && lower.size() == text.size());
  FUZZ_CHECK(TextLower(upper) == lower && TextUpper(lower) == upper);
  (void)TextToNumber(text);
  return 0;
}
