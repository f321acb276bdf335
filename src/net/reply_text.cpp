// Conversion of the service's UTF-8 replies into program text, through UTF-16.
#include "net/reply_text.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/codepage.h"

namespace {

// GBK text of `units`, which end at their first zero unit or at the end of the buffer.
// The output buffer holds two bytes per unit and a terminator, which always suffices.
Text LocalFromUnits(const char16_t* units, std::size_t count) {
  std::size_t length = 0;
  while (length < count && units[length] != 0) ++length;
  if (length == 0) return Text();
  const std::size_t m = 2 * count;
  Text out(m + 1, ' ');
  int written = WideToCodePage(kCodePageAnsi, units, static_cast<int>(length), out.data(),
                               static_cast<int>(m));
  out.resize(static_cast<std::size_t>(written));
  return out;
}

}  // namespace

Text Utf8ToGbk(const ByteSet& data) {
  // The bytes up to the first zero byte, or all of them.
  const auto zero = std::find(data.begin(), data.end(), std::uint8_t{0});
  const std::size_t length = static_cast<std::size_t>(zero - data.begin());
  if (length == 0) return Text();
  const char* bytes = reinterpret_cast<const char*>(data.data());
  // The end of the input ends an incomplete character exactly as a terminating zero
  // would, so the conversion reads the bytes in place and adds the zero unit itself.
  const int n = CodePageToWide(kCodePageUtf8, bytes, static_cast<int>(length), nullptr, 0);
  std::u16string wide(static_cast<std::size_t>(n) + 1, u'\0');
  CodePageToWide(kCodePageUtf8, bytes, static_cast<int>(length), wide.data(), n);
  return LocalFromUnits(wide.data(), wide.size());
}

Text WideToLocal(const ByteSet& wide) {
  const std::size_t count = wide.size() / 2;
  std::u16string units(count, u'\0');
  for (std::size_t k = 0; k < count; ++k)
    units[k] = static_cast<char16_t>(wide[2 * k] | (wide[2 * k + 1] << 8));
  return LocalFromUnits(units.data(), units.size());
}
