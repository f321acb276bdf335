// Facts about the running process, from its access token.
#include "platform/process.h"

#include <windows.h>

#include <cstdio>
#include <string>

// The superuser's rights on Windows: a token that is elevated (an administrator's, with
// User Account Control's elevation, or any token where that control is off).
bool ProcessRunsAsSuperuser() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  TOKEN_ELEVATION elevation{};
  DWORD size = sizeof elevation;
  const bool elevated =
      GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) &&
      elevation.TokenIsElevated != 0;
  CloseHandle(token);
  return elevated;
}

void ShowCommandLineAnswer(const Text& text) {
  // Standard output reaches a file or a pipe that the caller set up; a GUI process
  // started from a console has none, so the box shows the same text.
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  std::wstring shown;
  for (const char c : text) {
    if (c == '\n') shown += L'\r';
    shown += static_cast<wchar_t>(static_cast<unsigned char>(c));
  }
  MessageBoxW(nullptr, shown.c_str(), L"Quenlor", MB_OK | MB_ICONINFORMATION);
}

namespace {

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length,
                      nullptr, nullptr);
  return utf8;
}

// One command-line word as the C runtime's argument parsing reads it back.
std::wstring Quoted(const std::wstring& word) {
  if (!word.empty() && word.find_first_of(L" \t\"") == std::wstring::npos) return word;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : word) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

// The companion, the job that kills it with this process, and the read end of the pipe of
// its standard output, kept open so that what it writes later never meets a closed pipe.
HANDLE companion = nullptr;
HANDLE companionJob = nullptr;
HANDLE companionOutput = nullptr;

}  // namespace

std::string ExecutableFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::string() : Utf8(path.substr(0, separator));
}

bool IsRunnableFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::optional<std::string> StartCompanionProcess(const std::string& program,
                                                 const std::vector<std::string>& arguments,
                                                 int waitMilliseconds) {
  if (companion != nullptr) return std::nullopt;
  // The job ends every process in it when its last handle closes: when this process ends,
  // however it ends, the system closes that handle.
  companionJob = CreateJobObjectW(nullptr, nullptr);
  if (companionJob == nullptr) return std::nullopt;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(companionJob, JobObjectExtendedLimitInformation, &limits, sizeof limits);

  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherited, 0)) {
    StopCompanionProcess();
    return std::nullopt;
  }
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  companionOutput = readEnd;
  HANDLE nothing = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                               OPEN_EXISTING, 0, nullptr);

  std::wstring commandLine = Quoted(Wide(program));
  for (const std::string& argument : arguments) commandLine += L" " + Quoted(Wide(argument));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nothing;
  startup.hStdOutput = writeEnd;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION started{};
  // Suspended until it is in the job, so that nothing it starts escapes the job.
  const BOOL created =
      CreateProcessW(Wide(program).c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                     CREATE_NO_WINDOW | CREATE_SUSPENDED, nullptr, nullptr, &startup, &started);
  CloseHandle(writeEnd);
  if (nothing != INVALID_HANDLE_VALUE) CloseHandle(nothing);
  if (!created) {
    StopCompanionProcess();
    return std::nullopt;
  }
  companion = started.hProcess;
  const bool inJob = AssignProcessToJobObject(companionJob, started.hProcess) != 0;
  ResumeThread(started.hThread);
  CloseHandle(started.hThread);
  if (!inJob) {
    StopCompanionProcess();
    return std::nullopt;
  }

  // The first line; the pipe is looked at until it holds a byte, so that no read blocks
  // past the wait.
  std::string line;
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(waitMilliseconds);
  while (GetTickCount64() < deadline) {
    DWORD waiting = 0;
    if (!PeekNamedPipe(companionOutput, nullptr, 0, nullptr, &waiting, nullptr)) break;
    if (waiting == 0) {
      Sleep(10);
      continue;
    }
    char byte = 0;
    DWORD got = 0;
    if (!ReadFile(companionOutput, &byte, 1, &got, nullptr) || got == 0) break;
    if (byte == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    line += byte;
  }
  StopCompanionProcess();
  return std::nullopt;
}

void StopCompanionProcess() {
  if (companion != nullptr) {
    TerminateProcess(companion, 0);
    WaitForSingleObject(companion, INFINITE);
    CloseHandle(companion);
    companion = nullptr;
  }
  if (companionJob != nullptr) {
    CloseHandle(companionJob);
    companionJob = nullptr;
  }
  if (companionOutput != nullptr) {
    CloseHandle(companionOutput);
    companionOutput = nullptr;
  }
}
