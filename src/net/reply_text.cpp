// Conversion of the service's UTF-8 replies into program text, through UTF-16.
#include "net/reply_text.h"

#include <algorithm>
#include <cstring>

#include "net/wide_units.h"
#include "platform/codepage.h"

Text Utf8ToGbk(const ByteSet& data) {
  // The bytes up to the first zero byte, or all of them.
  const auto zero = std::find(data.begin(), data.end(), std::uint8_t{0});
  const int length = static_cast<int>(zero - data.begin());
  if (length == 0) return Text();
  const char* bytes = reinterpret_cast<const char*>(data.data());
  // The end of the input ends an incomplete character exactly as a terminating zero
  // would, so the conversion reads the bytes in place; the buffer's last unit stays zero.
  const int n = CodePageToWide(kCodePageUtf8, bytes, length, nullptr, 0);
  ByteSet wide(2 * static_cast<std::size_t>(n) + 2, 0);
  CodePageToWide(kCodePageUtf8, bytes, length, WideUnits(wide), n);
  return WideToLocal(wide);
}

Text WideToLocal(const ByteSet& wide) {
  // The units up to the first zero unit, or up to the end of the buffer; an odd last
  // byte is no unit. The output has room for two bytes a unit, which always suffices.
  const std::size_t count = wide.size() / 2;
  const char16_t* units = WideUnits(wide);
  const std::size_t length = std::find(units, units + count, u'\0') - units;
  if (length == 0) return Text();
  const std::size_t m = 2 * count;
  Text out(m + 1, ' ');
  const int written = WideToCodePage(kCodePageAnsi, units, static_cast<int>(length), out.data(),
                                     static_cast<int>(m));
  out.resize(static_cast<std::size_t>(written));
  return out;
}
