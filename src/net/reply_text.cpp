// Conversion of the service's UTF-8 replies into program text, through UTF-16.
#include "net/reply_text.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "net/wide_units.h"
#include "platform/codepage.h"

namespace {

// The UTF-8 bytes are converted a block at a time, so that a long reply never has a whole
// UTF-16 copy (twice its size for ASCII) beside it. A block ends before a byte that is
// not a continuation byte, or at the end: the decoding of what stands before such a byte
// does not depend on what follows it, an incomplete sequence at a block's end being taken
// exactly as at the end of the input.
constexpr std::size_t kBlockBytes = 64 * 1024;

void AppendConverted(Text& out, const char* bytes, int length, std::vector<char16_t>& units) {
  const int n = CodePageToWide(kCodePageUtf8, bytes, length, nullptr, 0);
  if (n <= 0) return;
  units.resize(static_cast<std::size_t>(n));
  CodePageToWide(kCodePageUtf8, bytes, length, units.data(), n);
  const int needed = WideToCodePage(kCodePageAnsi, units.data(), n, nullptr, 0);
  if (needed <= 0) return;
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(needed));
  const int written = WideToCodePage(kCodePageAnsi, units.data(), n, out.data() + at, needed);
  out.resize(at + static_cast<std::size_t>(std::max(0, written)));
}

}  // namespace

Text Utf8ToGbk(const ByteSet& data) {
  // The bytes up to the first zero byte, or all of them.
  const auto zero = std::find(data.begin(), data.end(), std::uint8_t{0});
  const std::size_t length = static_cast<std::size_t>(zero - data.begin());
  if (length == 0) return Text();
  const char* bytes = reinterpret_cast<const char*>(data.data());
  Text out;
  // A GBK text is never longer than the UTF-8 it comes from.
  out.reserve(length);
  std::vector<char16_t> units;
  for (std::size_t from = 0; from < length;) {
    std::size_t to = std::min(length, from + kBlockBytes);
    while (to < length && to > from && (static_cast<unsigned char>(bytes[to]) & 0xC0) == 0x80) --to;
    if (to == from) to = std::min(length, from + kBlockBytes);  // continuation bytes only
    AppendConverted(out, bytes + from, static_cast<int>(to - from), units);
    from = to;
  }
  out.shrink_to_fit();
  return out;
}

Text WideToLocal(const ByteSet& wide) {
  // The units up to the first zero unit, or up to the end of the buffer; an odd last
  // byte is no unit. The text is made at the size the conversion reports, so that a
  // large reply does not keep room for twice its length.
  const std::size_t count = wide.size() / 2;
  const char16_t* units = WideUnits(wide);
  const int length = static_cast<int>(std::find(units, units + count, u'\0') - units);
  if (length == 0) return Text();
  const int needed = WideToCodePage(kCodePageAnsi, units, length, nullptr, 0);
  Text out(static_cast<std::size_t>(needed), '\0');
  const int written = WideToCodePage(kCodePageAnsi, units, length, out.data(), needed);
  out.resize(static_cast<std::size_t>(written));
  return out;
}
