// The system's GBK converter on Windows: code page 936 through MultiByteToWideChar and
// WideCharToMultiByte, asked one code at a time while the shared code-page tables are
// filled (see common/codepage.cpp). Code page 936 is used whatever the system's ANSI code
// page is: program texts are GBK.
#include <windows.h>

#include "platform/common/system_gbk.h"

namespace {

constexpr UINT kGbk = 936;

class CodePage936 : public SystemGbk {
 public:
  // A single byte is taken without MB_ERR_INVALID_CHARS, under which the system refuses FF
  // although its table maps it (to U+F8F5); the code page's default character means no
  // mapping then.
  bool UnitOf(const char* bytes, int length, char16_t* unit) override {
    wchar_t out[2];
    const DWORD flags = length == 1 ? 0 : MB_ERR_INVALID_CHARS;
    if (MultiByteToWideChar(kGbk, flags, bytes, length, out, 2) != 1) return false;
    if (length == 1 && out[0] == u'?') return false;
    *unit = static_cast<char16_t>(out[0]);
    return true;
  }

  int BytesOf(char16_t point, unsigned char bytes[2]) override {
    const wchar_t in = static_cast<wchar_t>(point);
    char out[4];
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, &in, 1, out, sizeof out, nullptr,
                                      &usedDefault);
    if (usedDefault || n < 1 || n > 2) return 0;
    for (int i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>(out[i]);
    return n;
  }
};

}  // namespace

std::unique_ptr<SystemGbk> OpenSystemGbk() {
  return std::make_unique<CodePage936>();
}
