// Start-up: from process start to the first paint of the main window, beside a minimal
// Qt program that shows an 800 x 580 window holding a web view, measured in the same run.
// Memory: the resident sets of the program and of every browser process it started, summed
// a while after the first paint (the page loaded and settled), beside the same sum for the
// minimal program, whose engine keeps all its defaults.
//
// Both programs are spawned in turn several times; each has the first-paint probe linked
// in, which prints "first-paint <steady-clock nanoseconds>" on the first paint and closes
// the window. The program is the real one built with the probe (quenlor-first-paint); the
// minimal program is this binary itself, started with --minimal-window.
// Both web views load the same page from a loopback server that this benchmark runs.
#include <dirent.h>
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
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback_page.h"
#include "support/report.h"

extern char** environ;

namespace {

constexpr int kRuns = 7;
constexpr auto kRunLimit = std::chrono::seconds(60);
constexpr int kMemoryRuns = 3;
// From the first paint to the measuring of memory: the page loads and the engine settles.
constexpr auto kSettle = std::chrono::seconds(6);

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

struct Child {
  pid_t pid = -1;
  int output = -1;  // the read end of the child's standard output
};

Child Spawn(const std::vector<std::string>& command,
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
  if (pipe(pipeEnds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  Child child;
  const int failed = posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (failed != 0) {
    close(pipeEnds[0]);
    return {};
  }
  child.output = pipeEnds[0];
  return child;
}

// Reads the child's output into `output` until it holds `marker` followed by a line end
// (true), the output ends or the deadline passes (false). With no marker, reads to the end.
bool ReadUntil(int input, std::string& output, const char* marker,
               std::chrono::steady_clock::time_point deadline) {
  char buffer[512];
  for (;;) {
    const std::size_t at = marker == nullptr ? std::string::npos : output.find(marker);
    if (at != std::string::npos && output.find('\n', at) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(input, &readable);
    timeval wait{1, 0};
    if (select(input + 1, &readable, nullptr, nullptr, &wait) > 0) {
      const ssize_t got = read(input, buffer, sizeof buffer);
      if (got <= 0) return false;
      output.append(buffer, static_cast<std::size_t>(got));
    }
  }
}

// Waits for the child's end, killing it at the deadline.
void Reap(const Child& child, std::chrono::steady_clock::time_point deadline) {
  std::string rest;
  ReadUntil(child.output, rest, nullptr, deadline);
  if (std::chrono::steady_clock::now() > deadline) kill(child.pid, SIGKILL);
  close(child.output);
  int status = 0;
  waitpid(child.pid, &status, 0);
}

// Milliseconds from the spawn to the reported first paint, or nothing when the program
// did not report one in time.
std::optional<double> TimeToFirstPaint(const std::vector<std::string>& command,
                                       const std::vector<std::string>& extraEnvironment) {
  const long long started = SteadyNanoseconds();
  const Child child = Spawn(command, extraEnvironment);
  if (child.pid < 0) return std::nullopt;
  // The child closes its window after the first paint, which ends it.
  const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
  std::string output;
  const bool painted = ReadUntil(child.output, output, "first-paint ", deadline);
  Reap(child, deadline);
  if (!painted) return std::nullopt;
  const long long paintedAt = std::atoll(output.c_str() + output.find("first-paint ") + 12);
  return (paintedAt - started) / 1e6;
}

// ---- Resident memory of a process and everything it started ------------------------------

// The number after `field` in a /proc file's text (kB), or 0.
long FieldKiB(const std::string& path, const char* field) {
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return 0;
  char line[256];
  long value = 0;
  const std::size_t length = std::strlen(field);
  while (std::fgets(line, sizeof line, file) != nullptr) {
    if (std::strncmp(line, field, length) == 0) {
      value = std::strtol(line + length, nullptr, 10);
      break;
    }
  }
  std::fclose(file);
  return value;
}

struct TreeMemory {
  double residentMiB = 0;      // the resident sets summed (shared pages counted in each)
  double proportionalMiB = 0;  // the proportional sets summed (shared pages divided)
  int processes = 0;
};

// The memory of `root` and of all its descendants now.
TreeMemory MemoryOfTree(pid_t root) {
  std::map<pid_t, pid_t> parents;
  if (DIR* folder = opendir("/proc")) {
    while (const dirent* entry = readdir(folder)) {
      char* end = nullptr;
      const long pid = std::strtol(entry->d_name, &end, 10);
      if (pid <= 0 || *end != '\0') continue;
      const long parent = FieldKiB("/proc/" + std::string(entry->d_name) + "/status", "PPid:");
      parents[static_cast<pid_t>(pid)] = static_cast<pid_t>(parent);
    }
    closedir(folder);
  }
  std::set<pid_t> tree = {root};
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [pid, parent] : parents) {
      if (tree.count(parent) > 0 && tree.insert(pid).second) grew = true;
    }
  }
  TreeMemory memory;
  for (pid_t pid : tree) {
    const std::string folder = "/proc/" + std::to_string(pid);
    const long resident = FieldKiB(folder + "/status", "VmRSS:");
    if (resident <= 0) continue;
    memory.residentMiB += resident / 1024.0;
    memory.proportionalMiB += FieldKiB(folder + "/smaps_rollup", "Pss:") / 1024.0;
    ++memory.processes;
  }
  return memory;
}

// The memory of a program with its browser processes, `kSettle` after its first paint.
std::optional<TreeMemory> MemoryAfterLoad(const std::vector<std::string>& command,
                                          std::vector<std::string> environment) {
  const auto closeAfter = std::chrono::duration_cast<std::chrono::milliseconds>(kSettle).count();
  environment.push_back("QUENLOR_PROBE_CLOSE_AFTER_MS=" + std::to_string(closeAfter + 2000));
  const Child child = Spawn(command, environment);
  if (child.pid < 0) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
  std::string output;
  const bool painted = ReadUntil(child.output, output, "first-paint ", deadline);
  std::optional<TreeMemory> memory;
  if (painted) {
    std::this_thread::sleep_for(kSettle);
    memory = MemoryOfTree(child.pid);
  }
  Reap(child, deadline);
  return memory;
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

  // ---- Memory once the page has loaded, the two taking turns; each run's figures are
  // kept together, the run of the median resident sum reported.
  const int requestsBefore = page.served();
  std::vector<TreeMemory> programMemory;
  std::vector<TreeMemory> minimalMemory;
  for (int run = 0; run < kMemoryRuns; ++run) {
    if (auto m = MemoryAfterLoad({program.string()}, environment)) programMemory.push_back(*m);
    if (auto m = MemoryAfterLoad({self.string(), "--minimal-window", address}, environment)) {
      minimalMemory.push_back(*m);
    }
  }
  if (programMemory.empty() || minimalMemory.empty()) {
    std::fprintf(stderr, "start_up_bench: a memory run did not paint\n");
    return 1;
  }
  const auto median = [](std::vector<TreeMemory> runs) {
    std::sort(runs.begin(), runs.end(), [](const TreeMemory& a, const TreeMemory& b) {
      return a.residentMiB < b.residentMiB;
    });
    return runs[runs.size() / 2];
  };
  const TreeMemory programMedian = median(programMemory);
  const TreeMemory minimalMedian = median(minimalMemory);
  std::printf("processes counted: program %d, minimal window %d; page requests served: %d\n",
              programMedian.processes, minimalMedian.processes, page.served() - requestsBefore);
  ReportFigure("RSS after the page loaded, program+browser procs", programMedian.residentMiB,
               "minimal web view window, engine defaults", minimalMedian.residentMiB, "<= 0.75x",
               "MiB");
  ReportFigure("PSS after the page loaded, program+browser procs", programMedian.proportionalMiB,
               "minimal web view window, engine defaults", minimalMedian.proportionalMiB,
               "(reported)", "MiB");
  return 0;
}
