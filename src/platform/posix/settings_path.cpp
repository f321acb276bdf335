// Where the user's settings file lies on a POSIX system, and how it is read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/settings.h"

std::string SettingsFilePath() {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  if (configHome != nullptr && configHome[0] == '/') {
    folder = configHome;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') return {};
    folder = std::string(home) + "/.config";
  }
  return folder + "/quenlor/quenlor.conf";
}

namespace {

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a plain file";
}

// What the file's status says about reading it; kRead when it may be read.
SettingsFileState Judge(const struct stat& status, std::size_t limit, SettingsFileBytes& out) {
  if (!S_ISREG(status.st_mode)) {
    out.kind = KindOf(status.st_mode);
    return SettingsFileState::kNotRegular;
  }
  if (static_cast<unsigned long long>(status.st_size) > limit) return SettingsFileState::kTooLarge;
  return SettingsFileState::kRead;
}

}  // namespace

SettingsFileBytes ReadSettingsFileBytes(const std::string& path, std::size_t limit) {
  SettingsFileBytes out;
  // Looked at before it is opened, so that a device is never opened at all.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    out.error = errno;
    out.state = (errno == ENOENT || errno == ENOTDIR) ? SettingsFileState::kMissing
                                                      : SettingsFileState::kUnreadable;
    return out;
  }
  if ((out.state = Judge(status, limit, out)) != SettingsFileState::kRead) return out;
  // Opened without waiting, and looked at again through the open file: the path may have
  // been swapped for a FIFO in between.
  const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (file < 0) {
    out.error = errno;
    out.state = SettingsFileState::kUnreadable;
    return out;
  }
  if (::fstat(file, &status) != 0) {
    out.error = errno;
    out.state = SettingsFileState::kUnreadable;
  } else {
    out.state = Judge(status, limit, out);
  }
  // At most one byte past the limit: a file that grew since is refused all the same.
  char buffer[4096];
  while (out.state == SettingsFileState::kRead) {
    const ssize_t got = ::read(file, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      out.error = errno;
      out.state = SettingsFileState::kUnreadable;
      break;
    }
    out.bytes.append(buffer, static_cast<std::size_t>(got));
    if (out.bytes.size() > limit) out.state = SettingsFileState::kTooLarge;
  }
  ::close(file);
  if (out.state != SettingsFileState::kRead) out.bytes.clear();
  return out;
}
