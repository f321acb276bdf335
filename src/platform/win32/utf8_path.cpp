// File paths between the program's UTF-8 and the UTF-16 of the wide file calls.
#include "utf8_path.h"

#include <windows.h>

std::wstring WidePathFromUtf8(const std::string& path) {
  const int size = static_cast<int>(path.size());
  // This first call only measures. The size is passed explicitly, so no terminating null is
  // counted; an empty path or a failed conversion gives 0 here and so an empty result.
  const int length = MultiByteToWideChar(CP_UTF8, 0, path.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) MultiByteToWideChar(CP_UTF8, 0, path.data(), size, wide.data(), length);
  return wide;
}

std::string Utf8FromWidePath(const std::wstring& path) {
  const int size = static_cast<int>(path.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, path.data(), size, nullptr, 0, nullptr, nullptr);
  // Length counts bytes, not characters: the four UTF-16 units of C:\é need five bytes.
  std::string bytes(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0)
    WideCharToMultiByte(CP_UTF8, 0, path.data(), size, bytes.data(), length, nullptr, nullptr);
  return bytes;
}
