#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>

bool ProcessRunsAsSuperuser() {
  // The effective id also counts setuid-root starts.
  return geteuid() == 0;
}

void ShowCommandLineAnswer(const Text& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

std::string ExecutableFolder() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  const std::string file(path, static_cast<std::size_t>(length));
  const std::size_t slash = file.rfind('/');
  return slash == std::string::npos ? std::string() : file.substr(0, slash == 0 ? 1 : slash);
}

bool IsRunnableFile(const std::string& path) {
  return access(path.c_str(), X_OK) == 0;
}

namespace {

// The companion, and the read end of the pipe of its standard output, kept open so that
// whatever it writes later never meets a closed pipe.
pid_t companion = -1;
int companionOutput = -1;

}  // namespace

std::optional<std::string> StartCompanionProcess(const std::string& program,
                                                 const std::vector<std::string>& arguments,
                                                 int waitMilliseconds) {
  if (companion > 0) return std::nullopt;
  int output[2];
  if (pipe2(output, O_CLOEXEC) != 0) return std::nullopt;
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0) {
    close(output[0]);
    close(output[1]);
    return std::nullopt;
  }
  if (child == 0) {
    // Only async-signal-safe calls from here to exec. The death signal comes when the thread
    // that forked ends, which is the program's main thread; a parent that ended before the
    // signal was asked for is caught by the check after it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    const int nothing = open("/dev/null", O_RDONLY);
    if (nothing >= 0) dup2(nothing, STDIN_FILENO);
    dup2(output[1], STDOUT_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(output[1]);
  companion = child;
  companionOutput = output[0];

  // The first line, read byte by byte so that nothing after it is taken.
  std::string line;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) break;
    pollfd ready{companionOutput, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(left));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) break;
    char byte = 0;
    const ssize_t got = read(companionOutput, &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // it ended, or closed its output, before a whole line
    if (byte == '\n') return line;
    line += byte;
  }
  StopCompanionProcess();
  return std::nullopt;
}

void StopCompanionProcess() {
  if (companion <= 0) return;
  kill(companion, SIGTERM);
  while (waitpid(companion, nullptr, 0) < 0 && errno == EINTR) {
  }
  companion = -1;
  close(companionOutput);
  companionOutput = -1;
}
