/*
 * Runs the sample service as a Windows child process whose standard output comes back through a
 * pipe. The constructor creates the pipe, starts the process with the write end as its output, and
 * polls the read end for the first line, which goes to TakeGreeting. Both handles live in the
 * object, and Stop closes them and sets them to null, so calling it again does nothing.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/sample_service.h"

namespace {

constexpr auto kStartLimit = std::chrono::seconds(10);
constexpr DWORD kStopLimitMs = 3000;

}  // namespace

std::string SampleService::path() {
  // The build gives the path from the test's own folder.
  char own[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, own, MAX_PATH);
  std::string folder(own, length);
  // Keeps the trailing separator, so that the relative path can be appended directly: "C:\t\a.exe"
  // becomes "C:\t\".
  folder.erase(folder.find_last_of("\\/") + 1);
  std::string relative = QUENLOR_SAMPLE_SERVICE_PATH;
  std::replace(relative.begin(), relative.end(), '/', '\\');
  return folder + relative;
}

SampleService::SampleService(const std::string& clock, int requestSeconds) {
  // The service writes into the pipe; only the read end stays here, and only the write
  // end is inherited.
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherited, 0) ||
      !SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0)) {
    throw std::runtime_error("sample service: no pipe");
  }
  output_ = readEnd;
  const std::string binary = path();
  const char* path = binary.c_str();
  // The quotes keep a path with spaces together as the first argument.
  std::string commandLine = "\"" + binary + "\" --port 0";
  if (!clock.empty()) commandLine += " --clock " + clock;
  if (requestSeconds > 0) commandLine += " --request-seconds " + std::to_string(requestSeconds);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writeEnd;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION started{};
  const BOOL made = CreateProcessA(path, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                   nullptr, &startup, &started);
  // The child has its own inherited copy by now. While this one stayed open, PeekNamedPipe would
  // not fail when the service ends, and the loop below would run to its deadline.
  CloseHandle(writeEnd);
  if (!made) {
    // The destructor does not run for an object whose constructor throws, so the read end is
    // closed here.
    Stop();
    throw std::runtime_error("sample service: cannot start " + std::string(path));
  }
  CloseHandle(started.hThread);
  process_ = started.hProcess;

  // The pipe has no time-out of its own: it is read only once it holds bytes.
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    DWORD waiting = 0;
    if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &waiting, nullptr)) break;  // it ended
    if (waiting == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    char chunk[256];
    DWORD got = 0;
    // Takes what is waiting, at most one chunk: 300 waiting bytes come as 256 and then 44, unless
    // the newline was in the first part.
    if (!ReadFile(readEnd, chunk, std::min<DWORD>(waiting, sizeof chunk), &got, nullptr)) break;
    line.append(chunk, got);
  }
  TakeGreeting(line, binary);
}

std::size_t SampleService::residentBytes() const {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  return K32GetProcessMemoryInfo(process_, &counters, sizeof counters) ? counters.WorkingSetSize
                                                                       : 0;
}

void SampleService::Stop() {
  if (process_ != nullptr) {
    TerminateProcess(process_, 0);
    // TerminateProcess only requests the end and returns at once; the wait lets the process really
    // be gone before its handle is closed.
    WaitForSingleObject(process_, kStopLimitMs);
    CloseHandle(process_);
    process_ = nullptr;
  }
  if (output_ != nullptr) {
    CloseHandle(output_);
    output_ = nullptr;
  }
}
