// Where the user's settings file lies on Windows: %APPDATA%\quenlor\quenlor.conf, in the
// user's roaming application data; and how it is read.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/settings.h"

std::string SettingsFilePath() {
  const char* appData = std::getenv("APPDATA");
  if (appData == nullptr || appData[0] == '\0') return {};
  return std::string(appData) + "\\quenlor\\quenlor.conf";
}

SettingsFileBytes ReadSettingsFileBytes(const std::string& path, std::size_t limit) {
  SettingsFileBytes out;
  struct _stat64 status {};
  if (_stat64(path.c_str(), &status) != 0) {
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
  std::FILE* file = std::fopen(path.c_str(), "rb");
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
