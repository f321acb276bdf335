// Start-up: from process start to the first paint of the main window, beside a minimal
// Qt program that shows an 800 x 580 window holding a web view, measured in the same run.
//
// Both programs are spawned in turn several times; each has the first-paint probe linked
// in, which prints "first-paint <steady-clock nanoseconds>" on the first paint and closes
// the window. The program is the real one built with the probe (quenlor-first-paint); the
// minimal program is this binary itself, started with --minimal-window.
// Both web views load the same page from a loopback server that this benchmark runs.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/loopback_page.h"
#include "support/report.h"

extern char** environ;

namespace {

constexpr int kRuns = 7;
constexpr auto kRunLimit = std::chrono::seconds(60);

long long SteadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// ---- The minimal program --------------------------------------------------------------

int MinimalWindow(int argc, char** argv, const char* address) {
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);
  QWidget window;
  window.resize(800, 580);
  auto* layout = new QVBoxLayout(&window);
  auto* view = new QWebEngineView;
  layout->addWidget(view);
  view->setUrl(QUrl(QString::fromUtf8(address)));
  window.show();
  return application.exec();
}

// ---- Spawning and timing ------------------------------------------------------------------

// Milliseconds from the spawn to the reported first paint, or nothing when the program
// did not report one in time.
std::optional<double> TimeToFirstPaint(const std::vector<std::string>& command,
                                       const std::vector<std::string>& extraEnvironment) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  for (const std::string& entry : extraEnvironment) environment.push_back(entry);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> arguments = command;
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const long long started = SteadyNanoseconds();
  const int failed = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (failed != 0) {
    close(pipeEnds[0]);
    return std::nullopt;
  }
  // Read the child's output until it ends (it closes its window after the first paint),
  // bounded by an alarm-free deadline check between reads.
  std::string output;
  char buffer[512];
  const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
  for (;;) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(pipeEnds[0], &readable);
    timeval wait{1, 0};
    const int ready = select(pipeEnds[0] + 1, &readable, nullptr, nullptr, &wait);
    if (ready > 0) {
      const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
      if (got <= 0) break;
      output.append(buffer, static_cast<std::size_t>(got));
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      break;
    }
  }
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  const std::size_t marker = output.find("first-paint ");
  if (marker == std::string::npos) return std::nullopt;
  const long long painted = std::atoll(output.c_str() + marker + 12);
  return (painted - started) / 1e6;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--minimal-window") == 0) {
    return MinimalWindow(1, argv, argv[2]);
  }
  const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
  const std::filesystem::path program = self.parent_path() / "quenlor-first-paint";
  if (!std::filesystem::exists(program)) {
    std::fprintf(stderr, "start_up_bench: %s not found\n", program.c_str());
    return 1;
  }
  LoopbackPage page;
  const std::string host = "127.0.0.1:" + std::to_string(page.port());
  const std::string address = "http://" + host + "/m/pn12/weather.htm";
  std::vector<std::string> environment = {"QUENLOR_WEATHER_MOBILE_HOST=" + host,
                                          "QUENLOR_WEATHER_HOST=" + host};
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
      std::getenv("QT_QPA_PLATFORM") == nullptr) {
    environment.push_back("QT_QPA_PLATFORM=offscreen");
  }

  // One unmeasured run of each warms the file cache.
  TimeToFirstPaint({program.string()}, environment);
  TimeToFirstPaint({self.string(), "--minimal-window", address}, environment);
  std::vector<double> programTimes;
  std::vector<double> minimalTimes;
  for (int run = 0; run < kRuns; ++run) {
    if (auto t = TimeToFirstPaint({program.string()}, environment)) programTimes.push_back(*t);
    if (auto t = TimeToFirstPaint({self.string(), "--minimal-window", address}, environment)) {
      minimalTimes.push_back(*t);
    }
  }
  if (programTimes.empty() || minimalTimes.empty()) {
    std::fprintf(stderr, "start_up_bench: a program did not report its first paint\n");
    return 1;
  }
  ReportFigure("start-up to first paint (median of " + std::to_string(kRuns) + ")",
               Median(programTimes), "minimal 800x580 window with a web view", Median(minimalTimes),
               "<= 1.1x", "ms");
  return 0;
}
