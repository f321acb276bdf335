#include "gbk_wide.h"

#include "platform/codepage.h"

// The platform's code-page contract converts; wchar_t and char16_t are both UTF-16
// units on Windows.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring WideFromGbk(const Text& text) {
  if (text.empty()) return std::wstring();
  const int count = static_cast<int>(text.size());
  const int units = CodePageToWide(kCodePageAnsi, text.data(), count, nullptr, 0);
  if (units <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  CodePageToWide(kCodePageAnsi, text.data(), count, reinterpret_cast<char16_t*>(wide.data()),
                 units);
  return wide;
}

Text GbkFromWide(const wchar_t* wide, int length) {
  if (wide == nullptr || length <= 0) return Text();
  const auto* units = reinterpret_cast<const char16_t*>(wide);
  const int bytes = WideToCodePage(kCodePageAnsi, units, length, nullptr, 0);
  if (bytes <= 0) return Text();
  Text text(static_cast<std::size_t>(bytes), '\0');
  WideToCodePage(kCodePageAnsi, units, length, text.data(), bytes);
  return text;
}

Text GbkFromWide(const std::wstring& wide) {
  return GbkFromWide(wide.data(), static_cast<int>(wide.size()));
}

bool HasGbkForm(const std::wstring& wide) {
  // A character without a form becomes "?", which converts back to itself only where the
  // text had a "?".
  return WideFromGbk(GbkFromWide(wide)) == wide;
}
