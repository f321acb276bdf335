// The kept files on Windows: read with the C library after a look at the file's kind and
// size, written through a temporary file, FlushFileBuffers and MoveFileExW with
// MOVEFILE_REPLACE_EXISTING.
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/common/kept_file_gate.h"
#include "platform/kept_file.h"
#include "utf8_path.h"

namespace {

std::wstring Wide(const std::string& path) {
  return WidePathFromUtf8(path);
}

void MakeFolders(const std::wstring& path) {
  for (std::size_t slash = path.find_first_of(L"\\/", 3); slash != std::wstring::npos;
       slash = path.find_first_of(L"\\/", slash + 1))
    CreateDirectoryW(path.substr(0, slash).c_str(), nullptr);
}

}  // namespace

KeptFileBytes ReadKeptFile(const std::string& path, std::size_t limit) {
  KeptFileBytes out;
  const std::wstring wide = Wide(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    out.state = (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
                    ? KeptFileState::kMissing
                    : KeptFileState::kUnreadable;
    return out;
  }
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    out.state = KeptFileState::kNotRegular;
    return out;
  }
  const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    out.state = KeptFileState::kUnreadable;
    return out;
  }
  out.state = KeptFileState::kRead;
  if (GetFileType(file) != FILE_TYPE_DISK) out.state = KeptFileState::kNotRegular;
  LARGE_INTEGER size{};
  if (out.state == KeptFileState::kRead && GetFileSizeEx(file, &size) &&
      static_cast<unsigned long long>(size.QuadPart) > limit)
    out.state = KeptFileState::kTooLarge;
  // At most one buffer past the limit: a file that grew since is refused all the same.
  char buffer[4096];
  while (out.state == KeptFileState::kRead) {
    DWORD got = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
      out.state = KeptFileState::kUnreadable;
      break;
    }
    if (got == 0) break;
    out.bytes.append(buffer, got);
    if (out.bytes.size() > limit) out.state = KeptFileState::kTooLarge;
  }
  CloseHandle(file);
  if (out.state != KeptFileState::kRead) out.bytes.clear();
  return out;
}

bool WriteKeptFile(const std::string& path, const std::string& bytes) {
  if (path.empty()) return false;
  const std::wstring target = Wide(path);
  const std::wstring temporary = target + L".new";
  MakeFolders(target);
  const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool written = true;
  for (std::size_t done = 0; written && done < bytes.size();) {
    DWORD wrote = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
    written = WriteFile(file, bytes.data() + done, chunk, &wrote, nullptr) && wrote > 0;
    done += wrote;
  }
  written = written && FlushFileBuffers(file);
  if (!CloseHandle(file) || !written) {
    DeleteFileW(temporary.c_str());
    return false;
  }
  if (!KeptFileMayRename()) return false;
  if (!MoveFileExW(temporary.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(temporary.c_str());
    return false;
  }
  return true;
}
