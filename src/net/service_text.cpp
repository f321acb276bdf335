// Marker extraction and form-value encoding for the ticketing service's texts.
#include "net/service_text.h"

#include <algorithm>
#include <cstring>

#include "net/wide_units.h"
#include "platform/codepage.h"

namespace {

// The 35 bytes that a form value carries as percent escapes: ASCII punctuation
// (21-2F, 3A-40, 5B-60, 7B-7E), TAB, LF and CR.
bool IsEscaped(unsigned char byte) {
  return (byte >= 0x21 && byte <= 0x2F) || (byte >= 0x3A && byte <= 0x40) ||
         (byte >= 0x5B && byte <= 0x60) || (byte >= 0x7B && byte <= 0x7E) || byte == 0x09 ||
         byte == 0x0A || byte == 0x0D;
}

void AppendEscape(Text& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out.push_back('%');
  out.push_back(kHex[byte >> 4]);
  out.push_back(kHex[byte & 0x0F]);
}

}  // namespace

Text TextBetween(const Text& text, std::int32_t searchFrom, const std::optional<Text>& startMarker,
                 std::optional<std::int32_t> startOffset, const std::optional<Text>& endMarker,
                 std::optional<std::int32_t> endOffset) {
  const std::int64_t length = static_cast<std::int64_t>(text.size());
  std::int64_t start = 1;
  if (startMarker.has_value() && startOffset.has_value()) {
    int p = TextFind(text, *startMarker, searchFrom);
    if (p == -1) return Text();
    start = static_cast<std::int64_t>(p) + *startOffset;
  }
  std::int64_t end = length + 1;
  if (endMarker.has_value() && endOffset.has_value()) {
    // From the computed start, not from behind the start marker.
    int from =
        start < 1 ? 1 : (start > length ? static_cast<int>(length + 1) : static_cast<int>(start));
    int q = TextFind(text, *endMarker, from);
    if (q == -1) return Text();
    end = static_cast<std::int64_t>(q) + *endOffset;
  }
  if (end - start <= 0 || start > length) return Text();
  // The bytes from start up to end, as far as they lie inside the text.
  std::int64_t first = start < 1 ? 1 : start;
  std::int64_t last = end > length + 1 ? length + 1 : end;
  if (last <= first) return Text();
  return text.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first));
}

Text UrlEncodeUtf8(const Text& text) {
  Text result;
  // A text ends at its first zero byte.
  const std::size_t n = std::strlen(text.c_str());
  result.reserve(n * 3);
  std::size_t i = 0;
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (IsEscaped(c)) {
        AppendEscape(result, c);
      } else {
        result.push_back(static_cast<char>(c));
      }
      i += 1;
    } else {
      // A double-byte character; a lead byte at the very end is converted on its own.
      const ByteSet utf8 = LocalToUtf8(text.substr(i, i + 1 < n ? 2 : 1));
      for (std::uint8_t byte : utf8) {
        if (byte != 0) AppendEscape(result, byte);
      }
      i += 2;
    }
  }
  return result;
}

ByteSet LocalToWide(const Text& text) {
  const int n = static_cast<int>(text.size());
  const int w = CodePageToWide(kCodePageAnsi, text.data(), n, nullptr, 0);
  ByteSet buffer(2 * static_cast<std::size_t>(w) + 2, 0);
  CodePageToWide(kCodePageAnsi, text.data(), n, WideUnits(buffer), w + 1);
  return buffer;
}

ByteSet LocalToUtf8(const Text& text) {
  ByteSet wide = LocalToWide(text);
  const int u = static_cast<int>(wide.size() / 2);
  const int m = WideToCodePage(kCodePageUtf8, WideUnits(wide), u, nullptr, 0);
  ByteSet out(static_cast<std::size_t>(m), 0);
  WideToCodePage(kCodePageUtf8, WideUnits(wide), u, reinterpret_cast<char*>(out.data()), m);
  const auto zero = std::find(out.begin(), out.end(), std::uint8_t{0});
  if (zero != out.end()) out.erase(zero + 1, out.end());
  return out;
}
