// The kept files on a POSIX system: read through a non-blocking descriptor looked at before
// and after it is opened, written through a temporary file, fsync and rename.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/common/kept_file_gate.h"
#include "platform/kept_file.h"

namespace {

KeptFileState Judge(const struct stat& status, std::size_t limit) {
  if (!S_ISREG(status.st_mode)) return KeptFileState::kNotRegular;
  if (static_cast<unsigned long long>(status.st_size) > limit) return KeptFileState::kTooLarge;
  return KeptFileState::kRead;
}

// Makes the folders of `path` that are missing, the user's own.
void MakeFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return;
  }
}

bool WriteAll(int file, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(file, bytes.data() + done, bytes.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

}  // namespace

KeptFileBytes ReadKeptFile(const std::string& path, std::size_t limit) {
  KeptFileBytes out;
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    out.state = (errno == ENOENT || errno == ENOTDIR) ? KeptFileState::kMissing
                                                      : KeptFileState::kUnreadable;
    return out;
  }
  if ((out.state = Judge(status, limit)) != KeptFileState::kRead) return out;
  const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (file < 0) {
    out.state = KeptFileState::kUnreadable;
    return out;
  }
  out.state = ::fstat(file, &status) != 0 ? KeptFileState::kUnreadable : Judge(status, limit);
  // At most one buffer past the limit: a file that grew since is refused all the same.
  char buffer[4096];
  while (out.state == KeptFileState::kRead) {
    const ssize_t got = ::read(file, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      out.state = KeptFileState::kUnreadable;
      break;
    }
    out.bytes.append(buffer, static_cast<std::size_t>(got));
    if (out.bytes.size() > limit) out.state = KeptFileState::kTooLarge;
  }
  ::close(file);
  if (out.state != KeptFileState::kRead) out.bytes.clear();
  return out;
}

bool WriteKeptFile(const std::string& path, const std::string& bytes) {
  if (path.empty()) return false;
  MakeFolders(path);
  const std::string temporary = path + ".new";
  const int file =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0600);
  if (file < 0) return false;
  const bool written = WriteAll(file, bytes) && ::fsync(file) == 0;
  if (::close(file) != 0 || !written) {
    ::unlink(temporary.c_str());
    return false;
  }
  if (!KeptFileMayRename()) return false;
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  // The rename itself reaches the disk with its folder.
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
  const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
  return true;
}
