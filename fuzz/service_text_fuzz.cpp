// Fuzzes marker extraction and form-value encoding. The input's first bytes choose
// which markers are given and their offsets; markers are cut from the input's end.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "check.h"
#include "net/reply_text.h"
#include "net/service_text.h"

namespace {

bool IsUpperHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

int HexValue(char c) {
  return c <= '9' ? c - '0' : c - 'A' + 10;
}

// Checks the shape of a form value and returns it with its escapes decoded.
ByteSet DecodeFormValue(const Text& value) {
  static const std::string kEscaped = std::string("`~!@#$%^&*()-_=+[{]};:'\\|,<.>/?") + "\"\t\n\r";
  ByteSet bytes;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(value[i]);
    FUZZ_CHECK(c != 0 && c < 0x80);
    if (c == '%') {
      FUZZ_CHECK(i + 2 < value.size() && IsUpperHex(value[i + 1]) && IsUpperHex(value[i + 2]));
      bytes.push_back(
          static_cast<std::uint8_t>(HexValue(value[i + 1]) * 16 + HexValue(value[i + 2])));
      i += 2;
    } else {
      FUZZ_CHECK(kEscaped.find(static_cast<char>(c)) == std::string::npos);
      bytes.push_back(c);
    }
  }
  return bytes;
}

int WalkFind(const Text& text, const Text& marker, std::int64_t from) {
  if (from < 1) from = 1;
  if (from > static_cast<std::int64_t>(text.size())) return -1;
  if (marker.empty()) return 1;
  for (std::size_t i = from - 1; i < text.size();
       i += static_cast<unsigned char>(text[i]) >= 0x80 ? 2 : 1) {
    if (i + marker.size() <= text.size() && text.compare(i, marker.size(), marker) == 0)
      return static_cast<int>(i + 1);
  }
  return -1;
}

// The cut step by step, with wide integers: the bytes of positions start to end - 1
// that lie inside the text.
Text ReferenceBetween(const Text& text, std::int64_t searchFrom,
                      const std::optional<Text>& startMarker,
                      std::optional<std::int32_t> startOffset, const std::optional<Text>& endMarker,
                      std::optional<std::int32_t> endOffset) {
  std::int64_t start = 1, end = static_cast<std::int64_t>(text.size()) + 1;
  if (startMarker && startOffset) {
    int p = WalkFind(text, *startMarker, searchFrom);
    if (p == -1) return "";
    start = p + static_cast<std::int64_t>(*startOffset);
  }
  if (endMarker && endOffset) {
    int q = WalkFind(text, *endMarker, start);
    if (q == -1) return "";
    end = q + static_cast<std::int64_t>(*endOffset);
  }
  if (start > static_cast<std::int64_t>(text.size())) return "";
  Text piece;
  for (std::int64_t position = start; position < end; ++position) {
    if (position >= 1 && position <= static_cast<std::int64_t>(text.size()))
      piece += text[position - 1];
  }
  return piece;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  const std::uint8_t flags = data[0];
  const std::int32_t searchFrom = static_cast<std::int8_t>(data[1]);
  const std::int32_t startOffset = static_cast<std::int8_t>(data[2]);
  const std::int32_t endOffset = static_cast<std::int8_t>(data[3]);
  const std::size_t startLength = data[4] % 5, endLength = data[5] % 5;
  Text rest(reinterpret_cast<const char*>(data + 6), size - 6);
  if (startLength + endLength > rest.size()) return 0;
  const Text endMarker = rest.substr(rest.size() - endLength);
  rest.resize(rest.size() - endLength);
  const Text startMarker = rest.substr(rest.size() - startLength);
  rest.resize(rest.size() - startLength);
  const Text& text = rest;

  auto given = [&](int bit, auto value) {
    return (flags >> bit) & 1 ? std::optional(value) : std::nullopt;
  };
  const std::optional<Text> start = given(0, startMarker), end = given(2, endMarker);
  const std::optional<std::int32_t> startAt = given(1, startOffset), endAt = given(3, endOffset);
  const Text piece = TextBetween(text, searchFrom, start, startAt, end, endAt);
  FUZZ_CHECK(piece == ReferenceBetween(text, searchFrom, start, startAt, end, endAt));

  // Form values hold only ASCII, with well-formed escapes; decoded they are UTF-8
  // that converts back to the text wherever the text's characters have a mapping.
  const Text value = UrlEncodeUtf8(text);
  const ByteSet decoded = DecodeFormValue(value);
  const Text back = Utf8ToGbk(decoded);
  const Text prefix = text.substr(0, text.find('\0'));
  bool mappedOnly = true;
  for (unsigned char c : prefix) mappedOnly = mappedOnly && c < 0x80;
  if (mappedOnly) FUZZ_CHECK(back == prefix);
  const ByteSet utf8 = LocalToUtf8(prefix);
  FUZZ_CHECK(!utf8.empty() && utf8.back() == 0);
  return 0;
}
