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

// The UTF-16 units of one block into `units`; the length of their GBK, 0 for none.
int DecodeBlock(const char* bytes, std::size_t length, std::vector<char16_t>& units) {
  const int count = static_cast<int>(length);
  const int n = CodePageToWide(kCodePageUtf8, bytes, count, nullptr, 0);
  if (n <= 0) return 0;
  units.resize(static_cast<std::size_t>(n));
  CodePageToWide(kCodePageUtf8, bytes, count, units.data(), n);
  return std::max(0, WideToCodePage(kCodePageAnsi, units.data(), n, nullptr, 0));
}

// Writes the GBK of the decoded units to `out`, which has room for `needed` bytes; the
// bytes written.
std::size_t EncodeBlock(const std::vector<char16_t>& units, char* out, int needed) {
  const int written =
      WideToCodePage(kCodePageAnsi, units.data(), static_cast<int>(units.size()), out, needed);
  return static_cast<std::size_t>(std::max(0, written));
}

// The end of the block that begins at `from`.
std::size_t BlockEnd(const char* bytes, std::size_t from, std::size_t length) {
  std::size_t to = std::min(length, from + kBlockBytes);
  while (to < length && to > from && (static_cast<unsigned char>(bytes[to]) & 0xC0) == 0x80) --to;
  if (to == from) to = std::min(length, from + kBlockBytes);  // continuation bytes only
  return to;
}

// Appends the GBK of bytes[from, length) to `out`.
void AppendConverted(Text& out, const char* bytes, std::size_t from, std::size_t length) {
  std::vector<char16_t> units;
  while (from < length) {
    const std::size_t to = BlockEnd(bytes, from, length);
    const int needed = DecodeBlock(bytes + from, to - from, units);
    if (needed > 0) {
      const std::size_t at = out.size();
      out.resize(at + static_cast<std::size_t>(needed));
      out.resize(at + EncodeBlock(units, out.data() + at, needed));
    }
    from = to;
  }
}

// The bytes up to the first zero byte, or all of them.
std::size_t TextLength(const ByteSet& data) {
  return static_cast<std::size_t>(std::find(data.begin(), data.end(), std::uint8_t{0}) -
                                  data.begin());
}

}  // namespace

Text Utf8ToGbk(const ByteSet& data) {
  const std::size_t length = TextLength(data);
  if (length == 0) return Text();
  Text out;
  // A GBK text is never longer than the UTF-8 it comes from; a text much shorter than its
  // reply is made again at its own length, so that it keeps little room beyond it.
  out.reserve(length);
  AppendConverted(out, reinterpret_cast<const char*>(data.data()), 0, length);
  if (out.capacity() > out.size() + out.size() / 8) out.shrink_to_fit();
  return out;
}

std::string_view Utf8ToGbkInPlace(ByteSet& data) {
  const std::size_t length = TextLength(data);
  // Each block's GBK is written over the front of the bytes, behind what is still to be
  // read: the block is decoded before its GBK is written, and is never longer than it.
  char* bytes = reinterpret_cast<char*>(data.data());
  std::vector<char16_t> units;
  std::size_t written = 0, from = 0;
  while (from < length) {
    const std::size_t to = BlockEnd(bytes, from, length);
    const int needed = DecodeBlock(bytes + from, to - from, units);
    if (written + static_cast<std::size_t>(needed) > to) break;  // never so; converted apart
    written += EncodeBlock(units, bytes + written, needed);
    from = to;
  }
  Text rest;
  AppendConverted(rest, bytes, from, length);
  data.resize(written);
  data.insert(data.end(), rest.begin(), rest.end());
  return std::string_view(reinterpret_cast<const char*>(data.data()), data.size());
}

Text Utf8ToGbk(ByteSet&& data) {
  Text out(Utf8ToGbkInPlace(data));
  ByteSet().swap(data);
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
