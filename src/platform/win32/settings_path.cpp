// Where the user's settings file lies on Windows: %APPDATA%\quenlor\quenlor.conf, in the
// user's roaming application data; and how it is read. The folder is taken in UTF-16 and
// the path kept in UTF-8, so that a profile folder outside the ANSI code page is found and
// named as it is; the file is opened through the wide calls.
#include <windows.h>
// After windows.h.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/settings.h"
#include "utf8_path.h"

std::string SettingsFilePath() {
  const wchar_t* appData = _wgetenv(L"APPDATA");
  if (appData == nullptr || appData[0] == L'\0') return {};
  return Utf8FromWidePath(std::wstring(appData) + L"\\quenlor\\quenlor.conf");
}

SettingsFileBytes ReadSettingsFileBytes(const std::string& path, std::size_t limit) {
  SettingsFileBytes out;
  const std::wstring wide = WidePathFromUtf8(path);
  struct _stat64 status {};
  if (_wstat64(wide.c_str(), &status) != 0) {
    out.error = errno;
    out.state = errno == ENOENT ? SettingsFileState::kMissing : SettingsFileState::kUnreadable;
    return out;
  }
  if ((status.st_mode & _S_IFMT) != _S_IFREG) {
    out.kind = (status.st_mode & _S_IFMT) == _S_IFDIR ? "a folder" : "a device";
    out.state = SettingsFileState::kNotRegular;
    return out;
  }
  if (static_cast<unsigned long long>(status.st_size) > limit) {
    out.state = SettingsFileState::kTooLarge;
    return out;
  }
  std::FILE* file = _wfopen(wide.c_str(), L"rb");
  if (file == nullptr) {
    out.error = errno;
    out.state = SettingsFileState::kUnreadable;
    return out;
  }
  // At most one byte past the limit: a file that grew since is refused all the same.
  out.state = SettingsFileState::kRead;
  char buffer[4096];
  std::size_t count = 0;
  while (out.bytes.size() <= limit && (count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    out.bytes.append(buffer, count);
  if (std::ferror(file)) {
    out.error = errno;
    out.state = SettingsFileState::kUnreadable;
  } else if (out.bytes.size() > limit) {
    out.state = SettingsFileState::kTooLarge;
  }
  std::fclose(file);
  if (out.state != SettingsFileState::kRead) out.bytes.clear();
  return out;
}
