// The system's GBK converter on POSIX systems: glibc's iconv "CP936" converter, asked one
// code at a time while the shared code-page tables are filled (see common/codepage.cpp).
#include <iconv.h>

#include <cstring>

#include "platform/common/system_gbk.h"

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// Converts `inLength` bytes with `cd`, from its initial state; the number of bytes it
// produced into `out` (at most `capacity`), or -1 when it did not convert the whole input.
int ConvertWhole(iconv_t cd, const char* in, std::size_t inLength, char* out,
                 std::size_t capacity) {
  if (cd == kNoConverter) return -1;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* inPtr = const_cast<char*>(in);
  std::size_t inLeft = inLength;
  char buffer[16];
  char* outPtr = buffer;
  std::size_t outLeft = sizeof buffer;
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return -1;
  if (inLeft != 0) return -1;
  const std::size_t produced = sizeof buffer - outLeft;
  if (produced > capacity) return -1;
  std::memcpy(out, buffer, produced);
  return static_cast<int>(produced);
}

class IconvGbk : public SystemGbk {
 public:
  IconvGbk() : toWide_(iconv_open("UTF-16LE", "CP936")), toGbk_(iconv_open("CP936", "UTF-16LE")) {}
  ~IconvGbk() override {
    if (toWide_ != kNoConverter) iconv_close(toWide_);
    if (toGbk_ != kNoConverter) iconv_close(toGbk_);
  }
  IconvGbk(const IconvGbk&) = delete;
  IconvGbk& operator=(const IconvGbk&) = delete;

  bool UnitOf(const char* bytes, int length, char16_t* unit) override {
    unsigned char le[2];
    if (ConvertWhole(toWide_, bytes, length, reinterpret_cast<char*>(le), 2) != 2) return false;
    *unit = static_cast<char16_t>(le[0] | (le[1] << 8));
    return true;
  }

  int BytesOf(char16_t point, unsigned char bytes[2]) override {
    const char le[2] = {static_cast<char>(point & 0xFF), static_cast<char>(point >> 8)};
    const int n = ConvertWhole(toGbk_, le, 2, reinterpret_cast<char*>(bytes), 2);
    return n < 0 ? 0 : n;
  }

 private:
  iconv_t toWide_;
  iconv_t toGbk_;
};

}  // namespace

std::unique_ptr<SystemGbk> OpenSystemGbk() {
  return std::make_unique<IconvGbk>();
}
