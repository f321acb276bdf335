/*
 * Converts one GBK code with the system's own converter and gives nullopt where that has no
 * mapping. On Windows the UTF-8 form is made from the UTF-16 result, so a code refused by the
 * first is refused by both. Elsewhere both forms go through Convert, which keeps one iconv
 * descriptor per target and thread.
 */
#include "support/gbk_reference.h"

#ifdef _WIN32

#include <windows.h>

// A single byte is converted without MB_ERR_INVALID_CHARS, under which the system refuses
// FF although its table maps it; the default character "?" then means no mapping.
std::optional<std::u16string> ReferenceGbkToWide(std::string_view code) {
  wchar_t out[8];
  const bool single = code.size() == 1;
  int units = MultiByteToWideChar(936, single ? 0 : MB_ERR_INVALID_CHARS, code.data(),
                                  static_cast<int>(code.size()), out, 8);
  // The byte of "?" itself is exempt, since there the same output is a real mapping.
  if (units <= 0 || (single && out[0] == L'?' && code[0] != '?')) return std::nullopt;
  return std::u16string(out, out + units);
}

std::optional<std::string> ReferenceGbkToUtf8(std::string_view code) {
  std::optional<std::u16string> wide = ReferenceGbkToWide(code);
  if (!wide) return std::nullopt;
  char out[16];
  int bytes =
      WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<const wchar_t*>(wide->data()),
                          static_cast<int>(wide->size()), out, sizeof out, nullptr, nullptr);
  if (bytes <= 0) return std::nullopt;
  return std::string(out, out + bytes);
}

#else

#include <iconv.h>

#include <map>

namespace {

// The converters from CP936 that this thread has opened, by target, closed with it.
struct Converters {
  // A failed open is stored too, so it is not tried again for each code, and the destructor has to
  // skip it.
  std::map<std::string, iconv_t> byTarget;
  ~Converters() {
    for (auto& [target, cd] : byTarget)
      if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
};

// Converts one code from CP936 to `target`.
std::optional<std::string> Convert(const char* target, std::string_view code) {
  thread_local Converters converters;
  auto [found, added] = converters.byTarget.try_emplace(target, iconv_t());
  if (added) found->second = iconv_open(target, "CP936");
  iconv_t cd = found->second;
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // Resets the shared descriptor, so that no state from an earlier code, perhaps a failed one,
  // affects this one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(code.data());
  std::size_t inLeft = code.size();
  char out[16];
  char* outPtr = out;
  std::size_t outLeft = sizeof out;
  // Input left over counts as failure, as does a lead byte without its trail byte, which iconv
  // reports as incomplete.
  bool ok = iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) && !inLeft;
  if (!ok) return std::nullopt;
  return std::string(out, outPtr);
}

}  // namespace

std::optional<std::u16string> ReferenceGbkToWide(std::string_view code) {
  std::optional<std::string> bytes = Convert("UTF-16LE", code);
  if (!bytes) return std::nullopt;
  std::u16string wide;
  // UTF-16LE puts the low byte first and no byte order mark: 2D 4E becomes 0x4E2D. The casts to
  // unsigned char keep bytes from 80 up from being sign-extended into the other half.
  for (std::size_t i = 0; i + 1 < bytes->size(); i += 2)
    wide.push_back(static_cast<char16_t>(static_cast<unsigned char>((*bytes)[i]) |
                                         (static_cast<unsigned char>((*bytes)[i + 1]) << 8)));
  return wide;
}

std::optional<std::string> ReferenceGbkToUtf8(std::string_view code) {
  return Convert("UTF-8", code);
}

#endif
