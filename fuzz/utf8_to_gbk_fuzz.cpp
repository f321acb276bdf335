// Fuzzes the conversion of replies from UTF-8 to GBK, from a copy and in place. The input is
// copied into a buffer of exactly its size, so the address sanitizer reports any read past it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "check.h"
#include "net/reply_text.h"
#include "platform/codepage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteSet body(data, data + size);
  body.shrink_to_fit();
  const Text gbk = Utf8ToGbk(body);
  FUZZ_CHECK(gbk.find('\0') == Text::npos);
  // Converted in the body's own bytes: the same text, and the body holding it alone.
  FUZZ_CHECK(Utf8ToGbkInPlace(body) == gbk && body.size() == gbk.size());

  // One GBK character (or "?") per code point of the decoded input.
  std::size_t length = 0;
  while (length < size && data[length] != 0) ++length;
  std::size_t points = 0;
  if (length > 0) {
    const char* bytes = reinterpret_cast<const char*>(data);
    const int units = CodePageToWide(kCodePageUtf8, bytes, static_cast<int>(length), nullptr, 0);
    std::u16string wide(static_cast<std::size_t>(units), u'\0');
    FUZZ_CHECK(CodePageToWide(kCodePageUtf8, bytes, static_cast<int>(length), wide.data(), units) ==
               units);
    for (char16_t unit : wide) points += !(unit >= 0xDC00 && unit <= 0xDFFF);
  }
  // Counted as code page 936 reads its bytes: a pair from a lead byte 81 to FE on; the euro
  // sign, 80, is a byte of its own.
  std::size_t characters = 0;
  for (std::size_t i = 0; i < gbk.size(); ++characters) {
    const unsigned char byte = static_cast<unsigned char>(gbk[i]);
    i += byte >= 0x81 && byte <= 0xFE ? 2 : 1;
  }
  FUZZ_CHECK(characters == points);

  // What the encoder writes is GBK that decodes and encodes to itself.
  if (!gbk.empty()) {
    const int units =
        CodePageToWide(kCodePageAnsi, gbk.data(), static_cast<int>(gbk.size()), nullptr, 0);
    std::u16string wide(static_cast<std::size_t>(units), u'\0');
    CodePageToWide(kCodePageAnsi, gbk.data(), static_cast<int>(gbk.size()), wide.data(), units);
    Text again(static_cast<std::size_t>(units) * 2, '\0');
    again.resize(static_cast<std::size_t>(WideToCodePage(
        kCodePageAnsi, wide.data(), units, again.data(), static_cast<int>(again.size()))));
    FUZZ_CHECK(again == gbk);
  }

  // Plain ASCII passes unchanged.
  bool ascii = true;
  for (std::size_t i = 0; i < length; ++i) ascii = ascii && data[i] < 0x80;
  if (ascii) FUZZ_CHECK(gbk == Text(reinterpret_cast<const char*>(data), length));
  return 0;
}
