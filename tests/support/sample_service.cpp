/*
 * Starts the sample service as a forked child, learns from its first output line that it is up,
 * and ends it again. The constructor builds the arguments before forking, then gathers output
 * until a newline, the end of the output or the time limit, and hands whatever it has to
 * TakeGreeting. Stop releases what pid_ and output_ hold and sets both to -1, so a repeated call
 * does nothing.
 */
#include "support/sample_service.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr auto kStartLimit = std::chrono::seconds(10);
constexpr auto kStopLimit = std::chrono::seconds(3);

// Waits for the child to end, at most `limit`; true when it has been reaped.
bool ReapWithin(pid_t pid, std::chrono::steady_clock::duration limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    pid_t done = waitpid(pid, &status, WNOHANG);
    // A failure other than an interrupted call, such as ECHILD, also counts as ended: there is no
    // such child left to wait for.
    if (done == pid || (done < 0 && errno != EINTR)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

SampleService::SampleService(const std::string& clock, int requestSeconds) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("sample service: no pipe");
  const std::string binary = path();
  const char* path = binary.c_str();
  std::vector<char*> argv = {const_cast<char*>(path), const_cast<char*>("--port"),
                             const_cast<char*>("0")};
  if (!clock.empty()) {
    argv.push_back(const_cast<char*>("--clock"));
    argv.push_back(const_cast<char*>(clock.c_str()));
  }
  // Declared outside the condition because argv keeps a pointer into it until execv.
  const std::string seconds = std::to_string(requestSeconds);
  if (requestSeconds > 0) {
    argv.push_back(const_cast<char*>("--request-seconds"));
    argv.push_back(const_cast<char*>(seconds.c_str()));
  }
  argv.push_back(nullptr);
  pid_t parent = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    // Only async-signal-safe calls between fork and exec. The service dies with the
    // test, even when the test is killed.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A parent that ended before prctl took effect sends no death signal; the changed parent id
    // gives that away.
    if (getppid() != parent) _exit(126);
    // The copy made by dup2 does not carry O_CLOEXEC, so standard output survives execv while both
    // original pipe ends close.
    dup2(pipeFds[1], STDOUT_FILENO);
    execv(path, argv.data());
    _exit(127);
  }
  // With this write end still open, the end of the output would never show, and a service that
  // died early would cost the whole start limit.
  close(pipeFds[1]);
  output_ = pipeFds[0];
  if (pid_ < 0) {
    close(output_);
    throw std::runtime_error("sample service: fork failed");
  }

  std::string line;
  auto deadline = std::chrono::steady_clock::now() + kStartLimit;
  while (line.find('\n') == std::string::npos) {
    // Worked out anew each round, so output that arrives in pieces cannot stretch the limit: 4
    // seconds in, poll waits at most 6 more.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{output_, POLLIN, 0};
    char chunk[256];
    ssize_t got = 0;
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0 ||
        (got = read(output_, chunk, sizeof chunk)) <= 0) {
      break;
    }
    line.append(chunk, static_cast<std::size_t>(got));
  }
  TakeGreeting(line, binary);
}

void SampleService::Stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    if (!ReapWithin(pid_, kStopLimit)) {
      kill(pid_, SIGKILL);
      ReapWithin(pid_, kStopLimit);
    }
    pid_ = -1;
  }
  if (output_ >= 0) {
    close(output_);
    output_ = -1;
  }
}

std::size_t SampleService::residentBytes() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // The kernel gives this figure in kB: "VmRSS: 5120 kB" yields 5120 * 1024 = 5242880 bytes.
    if (line.rfind("VmRSS:", 0) == 0) return std::strtoull(line.c_str() + 6, nullptr, 10) * 1024;
  }
  return 0;
}

std::string SampleService::path() {
  return QUENLOR_SAMPLE_SERVICE_PATH;
}
