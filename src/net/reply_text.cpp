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
