// The Windows builds under Wine, each architecture's (build-windows/x86_64, /i686) beside
// the Linux build, in one run:
//  - start-up to first paint of quenlor.exe against the same window made by plain
//    CreateWindowExW calls (layout-window.exe, from the first-paint probe's record of the
//    program's window in this run: the same classes, styles, fonts and places, and the same
//    browser object), and against a plain window holding only the browser control
//    (browser-window.exe); all with the first-paint probe, in <arch>/bench, under one warm
//    Wine server, so that making the prefix and starting its system processes is not
//    measured; beside it, the probe's timing marks (its start, the top-level window made,
//    the last window made, the window shown, its first paint begun and handled, and the
//    number of windows made), the program's against the plain calls', to show where the
//    start-up goes, and the plain calls again with two common-controls subclasses on every
//    child window (what that mechanism costs by itself);
//  - answers of 32 MiB through the program's query path and a watch's (large-answer.exe,
//    the Linux build's large_answer_bench built for Windows): the peak of the resident set
//    against the reply, and the memory after the next small answer;
//  - the size of quenlor.exe as shipped against the Linux program;
//  - peak memory of one session (start, first paint, the weather page asked for, a few
//    seconds settled, closed): the program's own process, and the program with the Wine
//    server and the prefix's processes started for it, against the Linux program with its
//    browser helpers.
// Needs Wine, a virtual X server (xvfb-run, used when no display is set) and the Windows
// builds (QUENLOR_WINDOWS_BUILD, by default build-windows beside this build); without them
// it says so and reports nothing. An architecture whose build is missing is left out.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback_page.h"
#include "support/report.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kStartUpRuns = 7;
constexpr int kMemoryRuns = 3;
// The kinds of answer large-answer.exe measures (0 to this, less one).
constexpr int kLargeAnswerKinds = 3;
// From the first paint to the closing of a memory run: the page loads and the program
// settles.
constexpr int kSettleMilliseconds = 6000;
constexpr auto kRunLimit = std::chrono::seconds(60);
constexpr double kMiB = 1024.0 * 1024.0;

// The variable that marks every process of one measured run: the program's own
// environment, inherited by what it starts (Wine hands it to the server and to the
// prefix's processes).
constexpr char kRunMarker[] = "QUENLOR_BENCH_RUN";

bool OnPath(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path == nullptr ? "" : path);
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (!folder.empty() && access((folder + "/" + tool).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// ---- Spawning ---------------------------------------------------------------------------

struct Child {
  pid_t pid = -1;
  int output = -1;  // the read end of the child's standard output, or -1
};

// Starts `command` (searched on PATH) with this process's environment and `extra` on top.
// The child's standard output comes back through a pipe when `readOutput`; its standard
// error goes to /dev/null.
Child Spawn(const std::vector<std::string>& command, const std::vector<std::string>& extra,
            bool readOutput) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  for (const std::string& entry : extra) {
    const std::string name = entry.substr(0, entry.find('=') + 1);
    std::erase_if(environment, [&](const std::string& e) { return e.starts_with(name); });
    environment.push_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> arguments = command;
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  int pipeEnds[2] = {-1, -1};
  if (readOutput && pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (readOutput) {
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  Child child;
  const int failed = posix_spawnp(&child.pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (readOutput) close(pipeEnds[1]);
  if (failed != 0) {
    if (readOutput) close(pipeEnds[0]);
    return {};
  }
  child.output = readOutput ? pipeEnds[0] : -1;
  return child;
}

// Waits for the child to end; kills it when it has not by the deadline. False then.
bool WaitForExit(pid_t pid, Clock::time_point deadline) {
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Reads the child's output until a line starts with `marker`; the time it arrived, or
// nothing when the output ended or the deadline passed first. The pipe is not read to
// its end: processes that Wine starts for the program may hold it open.
std::optional<Clock::time_point> WaitForLine(int output, const std::string& marker,
                                             Clock::time_point deadline,
                                             std::string* seenOut = nullptr) {
  std::string local;
  std::string& seen = seenOut != nullptr ? *seenOut : local;
  char buffer[512];
  while (Clock::now() < deadline) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(output, &readable);
    timeval wait{0, 100000};
    if (select(output + 1, &readable, nullptr, nullptr, &wait) <= 0) continue;
    const ssize_t got = read(output, buffer, sizeof buffer);
    if (got <= 0) return std::nullopt;
    const Clock::time_point arrived = Clock::now();
    seen.append(buffer, static_cast<std::size_t>(got));
    if (seen.starts_with(marker) || seen.find("\n" + marker) != std::string::npos) {
      return arrived;
    }
  }
  return std::nullopt;
}

// All that a child writes to its standard output until it closes it or the deadline.
std::string ReadToEnd(int output, Clock::time_point deadline) {
  std::string seen;
  char buffer[4096];
  while (Clock::now() < deadline) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(output, &readable);
    timeval wait{0, 100000};
    if (select(output + 1, &readable, nullptr, nullptr, &wait) <= 0) continue;
    const ssize_t got = read(output, buffer, sizeof buffer);
    if (got <= 0) break;
    seen.append(buffer, static_cast<std::size_t>(got));
  }
  return seen;
}

// Runs a command to its end (at most the run limit); false when it could not start or
// had to be killed.
bool RunQuietly(const std::vector<std::string>& command, const std::vector<std::string>& extra) {
  const Child child = Spawn(command, extra, false);
  return child.pid >= 0 && WaitForExit(child.pid, Clock::now() + kRunLimit);
}

// ---- Peak memory from /proc --------------------------------------------------------------

// The whole of a small file, or what could be read of it: a process's files under /proc
// go away with the process, at any point of the reading.
std::string ReadFile(const std::string& path) {
  std::string content;
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return content;
  char buffer[4096];
  ssize_t got = 0;
  while ((got = read(file, buffer, sizeof buffer)) > 0) {
    content.append(buffer, static_cast<std::size_t>(got));
  }
  close(file);
  return content;
}

// The number after `field` in /proc/PID/status (kB), or -1.
long StatusField(const std::string& status, const char* field) {
  const std::size_t at = status.find(field);
  if (at == std::string::npos) return -1;
  return std::strtol(status.c_str() + at + std::strlen(field), nullptr, 10);
}

// Samples /proc every few milliseconds and keeps, for every process of one run, its peak
// resident set (VmHWM). A process belongs to the run when its environment carries the
// run's marker or its parent belongs to it.
class PeakSampler {
 public:
  PeakSampler(pid_t root, std::string marker) : marker_(std::move(marker)) {
    ours_.insert(root);
    thread_ = std::thread([this] {
      while (!stopping_) {
        Sample();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  }
  ~PeakSampler() { Stop(); }

  void Stop() {
    if (stopping_.exchange(true)) return;
    thread_.join();
    Sample();
  }

  // Whether a process of the run is still there.
  bool AnyAlive() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (pid_t pid : ours_) {
      if (kill(pid, 0) == 0 && StatusField(ReadFile(Proc(pid) + "/status"), "VmHWM:") >= 0) {
        return true;
      }
    }
    return false;
  }

  // The peak of the program's own process, found by its name, in bytes: the spawned
  // process may be the program itself or a launcher of Wine's that starts it (start.exe,
  // when the 32-bit loader is handed a 64-bit program).
  double ProgramBytes(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    double peak = 0;
    for (const auto& [pid, kilobytes] : peaks_) {
      if (names_[pid] == name) peak = std::max(peak, kilobytes * 1024.0);
    }
    return peak;
  }

  // The sum of the peaks, in bytes, and what was counted.
  double TotalBytes() {
    std::lock_guard<std::mutex> lock(mutex_);
    double total = 0;
    for (const auto& [pid, kilobytes] : peaks_) total += kilobytes * 1024.0;
    return total;
  }
  // What was counted: each program's name with its peak (MiB), summed over its processes.
  std::string Counted() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::map<std::string, std::pair<int, long>> names;
    for (const auto& [pid, kilobytes] : peaks_) {
      auto& [count, sum] = names[names_[pid]];
      ++count;
      sum += kilobytes;
    }
    std::string text;
    char figure[64];
    for (const auto& [name, counted] : names) {
      std::snprintf(figure, sizeof figure, " %.1f", counted.second / 1024.0);
      if (!text.empty()) text += ",";
      text += " " + name + (counted.first > 1 ? " x" + std::to_string(counted.first) : "") + figure;
    }
    return text;
  }

 private:
  static std::string Proc(pid_t pid) { return "/proc/" + std::to_string(pid); }

  bool Belongs(pid_t pid, const std::string& status) {
    if (ours_.count(pid) > 0) return true;
    const long parent = StatusField(status, "PPid:");
    if (parent > 0 && ours_.count(static_cast<pid_t>(parent)) > 0) return true;
    if (strangers_.count(pid) > 0) return false;
    const std::string environment = ReadFile(Proc(pid) + "/environ");
    std::size_t start = 0;
    while (start < environment.size()) {
      const std::size_t end = environment.find('\0', start);
      if (environment.compare(start, end - start, marker_) == 0) return true;
      if (end == std::string::npos) break;
      start = end + 1;
    }
    strangers_.insert(pid);
    return false;
  }

  void Sample() {
    DIR* folder = opendir("/proc");
    if (folder == nullptr) return;
    std::lock_guard<std::mutex> lock(mutex_);
    while (const dirent* entry = readdir(folder)) {
      char* end = nullptr;
      const long number = std::strtol(entry->d_name, &end, 10);
      if (number <= 0 || *end != '\0') continue;
      const auto pid = static_cast<pid_t>(number);
      const std::string status = ReadFile(Proc(pid) + "/status");
      if (status.empty() || !Belongs(pid, status)) continue;
      ours_.insert(pid);
      const long peak = StatusField(status, "VmHWM:");
      if (peak < 0) continue;  // a zombie keeps no memory
      long& kept = peaks_[pid];
      kept = std::max(kept, peak);
      std::string name = ReadFile(Proc(pid) + "/cmdline");
      name = name.substr(0, name.find('\0'));
      name = name.substr(name.find_last_of("/\\") + 1);
      if (!name.empty()) names_[pid] = name;
    }
    closedir(folder);
  }

  std::string marker_;
  std::mutex mutex_;
  std::set<pid_t> ours_;
  std::set<pid_t> strangers_;
  std::map<pid_t, long> peaks_;
  std::map<pid_t, std::string> names_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// ---- The runs ------------------------------------------------------------------------

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The probe's timing marks of a run, by name ("marks probe=12.5 top=40.1 ..." before its
// "first-paint"); empty when it wrote none.
using ProbeMarks = std::map<std::string, double>;

// A class name written by the probe (UTF-16 little-endian as hexadecimal), as ASCII; "?"
// for any other character.
std::string ClassName(const std::string& hex) {
  std::string name;
  for (std::size_t at = 0; at + 4 <= hex.size(); at += 4) {
    const unsigned long unit =
        std::strtoul((hex.substr(at + 2, 2) + hex.substr(at, 2)).c_str(), nullptr, 16);
    name += unit > 32 && unit < 127 ? static_cast<char>(unit) : '?';
  }
  return name;
}

// The items NAME=VALUE of the probe's line that begins with `word`; a value "MS/COUNT"
// counts as MS.
std::vector<std::pair<std::string, double>> LineItems(const std::string& output,
                                                      const std::string& word) {
  std::vector<std::pair<std::string, double>> items;
  const std::size_t at = output.starts_with(word + " ") ? 0 : output.find("\n" + word + " ");
  if (at == std::string::npos) return items;
  const std::size_t begin = output.find(' ', at + 1) + 1;
  std::istringstream line(output.substr(begin, output.find('\n', begin) - begin));
  std::string item;
  while (line >> item) {
    const std::size_t equals = item.find('=');
    if (equals != std::string::npos)
      items.emplace_back(item.substr(0, equals), std::strtod(item.c_str() + equals + 1, nullptr));
  }
  return items;
}

// The marks, and the time after making each class's windows under "class NAME".
ProbeMarks MarksIn(const std::string& output) {
  ProbeMarks marks;
  for (const auto& [name, value] : LineItems(output, "marks")) marks[name] = value;
  for (const auto& [name, value] : LineItems(output, "classes"))
    marks["class " + ClassName(name)] += value;
  return marks;
}

// Milliseconds from the spawn to the probe's report of the first paint; the probe's marks
// into `marks` when given.
std::optional<double> TimeToFirstPaint(const std::vector<std::string>& command,
                                       const std::vector<std::string>& environment,
                                       ProbeMarks* marks = nullptr) {
  const Clock::time_point started = Clock::now();
  const Child child = Spawn(command, environment, true);
  if (child.pid < 0) return std::nullopt;
  std::string seen;
  const auto painted = WaitForLine(child.output, "first-paint", started + kRunLimit, &seen);
  if (marks != nullptr) *marks = MarksIn(seen);
  WaitForExit(child.pid, Clock::now() + kRunLimit);
  close(child.output);
  if (!painted) return std::nullopt;
  return std::chrono::duration<double, std::milli>(*painted - started).count();
}

struct MemoryRun {
  double bytes = 0;         // every process of the run
  double programBytes = 0;  // the program's own process
  std::string counted;
};

// One session of a program: spawned with the run's marker, closed by its probe a while
// after its first paint; `stopAll` ends what the run left behind once the program ended.
std::optional<MemoryRun> PeakOfSession(const std::vector<std::string>& command,
                                       std::vector<std::string> environment, int run,
                                       const std::function<void()>& stopAll) {
  const std::string marker =
      std::string(kRunMarker) + "=" + std::to_string(getpid()) + "-" + std::to_string(run);
  environment.push_back(marker);
  environment.push_back("QUENLOR_PROBE_CLOSE_AFTER_MS=" + std::to_string(kSettleMilliseconds));
  const Child child = Spawn(command, environment, true);
  if (child.pid < 0) return std::nullopt;
  PeakSampler sampler(child.pid, marker);
  const auto deadline = Clock::now() + kRunLimit;
  const bool painted = WaitForLine(child.output, "first-paint", deadline).has_value();
  const bool ended = WaitForExit(child.pid, deadline);
  close(child.output);
  stopAll();
  const auto gone = Clock::now() + std::chrono::seconds(15);
  while (sampler.AnyAlive() && Clock::now() < gone) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  sampler.Stop();
  if (!painted || !ended) return std::nullopt;
  const std::string program = command.back().substr(command.back().find_last_of("/\\") + 1);
  return MemoryRun{sampler.TotalBytes(), sampler.ProgramBytes(program), sampler.Counted()};
}

std::optional<MemoryRun> MedianSession(const std::vector<std::string>& command,
                                       const std::vector<std::string>& environment,
                                       const std::function<void()>& stopAll, int firstRun) {
  std::vector<MemoryRun> runs;
  for (int run = 0; run < kMemoryRuns; ++run) {
    if (auto measured = PeakOfSession(command, environment, firstRun + run, stopAll)) {
      runs.push_back(*measured);
    }
  }
  if (runs.empty()) return std::nullopt;
  std::sort(runs.begin(), runs.end(),
            [](const MemoryRun& a, const MemoryRun& b) { return a.bytes < b.bytes; });
  return runs[runs.size() / 2];
}

double FileMiB(const fs::path& file) {
  std::error_code error;
  const auto size = fs::file_size(file, error);
  return error ? 0 : static_cast<double>(size) / kMiB;
}

// The rows of one architecture's build under Wine, the Linux session's total as the
// memory baseline. False when a run failed.
bool MeasureArchitecture(const std::string& arch, const fs::path& build,
                         const fs::path& linuxProgram, const MemoryRun& linuxSession,
                         LoopbackPage& page) {
  const fs::path shipped = build / "quenlor.exe";
  const fs::path program = build / "bench" / "quenlor-first-paint.exe";
  const fs::path layoutBaseline = build / "bench" / "layout-window.exe";
  const fs::path browserBaseline = build / "bench" / "browser-window.exe";
  for (const fs::path& needed : {shipped, program, layoutBaseline, browserBaseline}) {
    if (!fs::exists(needed)) {
      std::printf("windows_bench: %s left out, %s is missing (make windows builds it)\n",
                  arch.c_str(), needed.c_str());
      return true;
    }
  }

  // ---- Size: the program as shipped, its debug information beside it.
  ReportFigure(arch + ": quenlor.exe as shipped (debug info in .debug)", FileMiB(shipped),
               "Linux build's program, build/quenlor", FileMiB(linuxProgram), "<= 0.9 MiB", "MiB");

  // ---- A prefix of this run, made once; its prompts to download Mono and Gecko off.
  const char* temporary = std::getenv("TMPDIR");
  std::string prefixPattern =
      (temporary != nullptr && *temporary != '\0' ? std::string(temporary) : "/tmp") +
      "/quenlor-bench-wine.XXXXXX";
  std::vector<char> prefixBuffer(prefixPattern.begin(), prefixPattern.end());
  prefixBuffer.push_back('\0');
  if (mkdtemp(prefixBuffer.data()) == nullptr) {
    std::fprintf(stderr, "windows_bench: no temporary folder for the Wine prefix\n");
    return false;
  }
  const std::string prefix = prefixBuffer.data();
  const std::string host = "127.0.0.1:" + std::to_string(page.port());
  const std::string address = "http://" + host + "/m/pn12/weather.htm";
  const std::vector<std::string> wine = {"WINEPREFIX=" + prefix,
                                         "WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d",
                                         "WINEDEBUG=-all",
                                         "WINEARCH=win64",
                                         "QUENLOR_WEATHER_MOBILE_HOST=" + host,
                                         "QUENLOR_WEATHER_HOST=" + host};
  // Ends the prefix's server and every process of it, and waits for that.
  const auto stopWine = [&] {
    RunQuietly({"wineserver", "-k"}, wine);
    RunQuietly({"wineserver", "-w"}, wine);
  };
  const auto cleanUp = [&] {
    stopWine();
    std::error_code ignored;
    fs::remove_all(prefix, ignored);
  };
  // The prefix is made first and its server stopped: the system processes that making it
  // starts stay slow to answer (services time out one after the other) until the server
  // starts again. Then a server that stays for the start-up runs, booted once, with the
  // system processes it starts.
  bool prefixMade = RunQuietly({"wineboot", "--init"}, wine);
  stopWine();
  prefixMade =
      prefixMade && RunQuietly({"wineserver", "-p"}, wine) && RunQuietly({"wineboot"}, wine);
  if (!prefixMade) {
    std::fprintf(stderr, "windows_bench: the Wine prefix could not be made\n");
    cleanUp();
    return false;
  }

  // ---- The record of the program's window, which the layout baseline makes again; the
  // file lies in the prefix, reached through Wine's drive Z: (the root).
  const fs::path record = fs::path(prefix) / "layout-record.txt";
  std::string recordForWine = "Z:" + record.string();
  std::replace(recordForWine.begin(), recordForWine.end(), '/', '\\');
  std::vector<std::string> recording = wine;
  recording.push_back("QUENLOR_PROBE_RECORD=" + recordForWine);
  const std::vector<std::string> programCommand = {"wine", program.string()};
  if (!TimeToFirstPaint(programCommand, recording) || FileMiB(record) == 0) {
    std::fprintf(stderr, "windows_bench: %s: the program's window was not recorded\n",
                 arch.c_str());
    cleanUp();
    return false;
  }

  // ---- Start-up to first paint under the warm server, the three taking turns.
  const std::vector<std::vector<std::string>> commands = {
      programCommand,
      {"wine", layoutBaseline.string(), recordForWine, address},
      {"wine", browserBaseline.string(), address},
      {"wine", layoutBaseline.string(), recordForWine, address, "subclassed"}};
  std::vector<std::vector<double>> times(commands.size());
  // The probe's marks of each run, by command and mark.
  std::vector<std::map<std::string, std::vector<double>>> marks(commands.size());
  for (const auto& command : commands) TimeToFirstPaint(command, wine);
  for (int run = 0; run < kStartUpRuns; ++run) {
    for (std::size_t i = 0; i < commands.size(); ++i) {
      ProbeMarks seen;
      if (auto t = TimeToFirstPaint(commands[i], wine, &seen)) {
        times[i].push_back(*t);
        for (const auto& [name, value] : seen) marks[i][name].push_back(value);
      }
    }
  }

  // ---- Answers of 32 MiB through the program's query path and a watch's, one kind a run
  // of large-answer.exe, whose rows are given here under the architecture's name.
  const fs::path largeAnswer = build / "bench" / "large-answer.exe";
  for (int kind = 0; kind < kLargeAnswerKinds && fs::exists(largeAnswer); ++kind) {
    const Child child = Spawn({"wine", largeAnswer.string(), std::to_string(kind)}, wine, true);
    if (child.pid < 0) break;
    std::istringstream lines(ReadToEnd(child.output, Clock::now() + kRunLimit));
    WaitForExit(child.pid, Clock::now() + kRunLimit);
    close(child.output);
    for (std::string line; std::getline(lines, line);) {
      if (!line.starts_with("BENCH|")) {
        if (line.starts_with("("))
          std::printf("%s large-answer.exe: %s\n", arch.c_str(), line.c_str());
        continue;
      }
      std::vector<std::string> fields;
      std::istringstream items(line);
      for (std::string item; std::getline(items, item, '|');) fields.push_back(item);
      if (fields.size() != 7) continue;
      const char* baseline =
          fields[1].starts_with("peak") ? "the reply" : "before the large answer";
      ReportFigure(arch + " Wine: " + fields[1], std::strtod(fields[2].c_str(), nullptr), baseline,
                   std::strtod(fields[3].c_str(), nullptr), fields[5], fields[6]);
    }
  }
  stopWine();
  const auto list = [](const std::vector<double>& values) {
    std::string text;
    for (double t : values) text += " " + std::to_string(static_cast<int>(t));
    return text;
  };
  std::printf(
      "%s: first paint under Wine (ms): program%s; same layout by plain calls%s; "
      "browser window%s\n",
      arch.c_str(), list(times[0]).c_str(), list(times[1]).c_str(), list(times[2]).c_str());
  for (const auto& values : times) {
    if (values.empty()) {
      std::fprintf(stderr, "windows_bench: %s: a Windows program did not report its first paint\n",
                   arch.c_str());
      cleanUp();
      return false;
    }
  }
  const std::string median = " (median of " + std::to_string(kStartUpRuns) + ")";
  ReportFigure(arch + " Wine: start-up to first paint" + median, Median(times[0]),
               "the same window by plain CreateWindowExW calls", Median(times[1]), "<= 1.1x", "ms");
  ReportFigure(arch + " Wine: start-up to first paint" + median, Median(times[0]),
               "Win32 window with a browser control", Median(times[2]), "(reported)", "ms");
  // What two common-controls subclasses on every child window cost by themselves.
  ReportFigure(arch + " Wine: plain calls with every child subclassed twice" + median,
               Median(times[3]), "the same window by plain CreateWindowExW calls", Median(times[1]),
               "(reported)", "ms");
  // Where the start-up goes: the probe's marks (from the process's creation) in the program
  // against the same marks in the window made by plain calls.
  const std::pair<const char*, const char*> kMarks[] = {
      {"probe", "program code starts"},        {"top", "top-level window made"},
      {"children", "last window made"},        {"shown", "top-level window shown"},
      {"paint", "first WM_PAINT begins"},      {"painted", "first WM_PAINT handled"},
      {"windows", "windows made before paint"}};
  std::string classes;
  for (const auto& [name, values] : marks[0]) {
    if (!name.starts_with("class ")) continue;
    const auto plain = marks[1].find(name);
    char figures[128];
    std::snprintf(figures, sizeof figures, " %s %.1f/%.1f", name.substr(6).c_str(), Median(values),
                  plain == marks[1].end() ? 0.0 : Median(plain->second));
    classes += figures;
  }
  std::printf("%s: ms from making each window to the next, by class (program/plain):%s\n",
              arch.c_str(), classes.c_str());
  for (const auto& [mark, words] : kMarks) {
    const auto program = marks[0].find(mark);
    const auto plain = marks[1].find(mark);
    if (program == marks[0].end() || plain == marks[1].end()) continue;
    const bool count = std::string(mark) == "windows";
    ReportFigure(arch + " Wine: start-up mark, " + words + median, Median(program->second),
                 "the same in the window by plain calls", Median(plain->second), "(reported)",
                 count ? "n" : "ms");
  }

  // ---- Peak memory of one session each. Under Wine the server starts anew for each run,
  // and with it the prefix's processes that the program needs; the prefix is not made again.
  const int pageRequestsBefore = page.served();
  const auto windowsSession = MedianSession(programCommand, wine, stopWine, 0);
  const bool wineAskedForPage = page.served() > pageRequestsBefore;
  cleanUp();
  if (!windowsSession) {
    std::fprintf(stderr, "windows_bench: %s: a memory run did not paint or did not end\n",
                 arch.c_str());
    return false;
  }
  std::printf("%s: counted under Wine (MiB):%s\n", arch.c_str(), windowsSession->counted.c_str());
  std::printf("%s: weather page asked for under Wine: %s\n", arch.c_str(),
              wineAskedForPage ? "yes" : "no");
  ReportFigure(arch + " Wine: peak RSS, quenlor.exe process alone",
               windowsSession->programBytes / kMiB, "Linux quenlor+QtWebEngineProcess",
               linuxSession.bytes / kMiB, "<= 0.15x", "MiB");
  // Wine's own processes, the server and the prefix's system processes, with the program.
  ReportFigure(arch + " Wine: peak RSS, quenlor.exe+wineserver+prefix procs",
               windowsSession->bytes / kMiB, "Linux quenlor+QtWebEngineProcess",
               linuxSession.bytes / kMiB, "(reported)", "MiB");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path self = fs::canonical("/proc/self/exe");
  const fs::path linuxBuild = self.parent_path().parent_path();
  const char* given = std::getenv("QUENLOR_WINDOWS_BUILD");
  const fs::path windowsBuilds = given != nullptr && *given != '\0'
                                     ? fs::absolute(given)
                                     : linuxBuild.parent_path() / "build-windows";
  const fs::path linuxProgram = linuxBuild / "quenlor";
  const fs::path linuxProbed = linuxBuild / "bench" / "quenlor-first-paint";
  for (const char* tool : {"wine", "wineserver", "wineboot"}) {
    if (!OnPath(tool)) {
      std::printf("windows_bench: skipped, %s is not installed (make windows installs it)\n", tool);
      return 0;
    }
  }
  std::vector<std::string> arches;
  for (const char* arch : {"x86_64", "i686"}) {
    if (fs::exists(windowsBuilds / arch / "quenlor.exe")) arches.emplace_back(arch);
  }
  if (arches.empty()) {
    std::printf("windows_bench: skipped, no Windows build in %s (make windows builds it)\n",
                windowsBuilds.c_str());
    return 0;
  }
  // Wine draws on an X server: a virtual one when there is none.
  if (std::getenv("DISPLAY") == nullptr) {
    if (!OnPath("xvfb-run")) {
      std::printf("windows_bench: skipped, no display and no xvfb-run\n");
      return 0;
    }
    std::vector<std::string> words = {"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24",
                                      self.string()};
    for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
    std::vector<char*> again;
    for (std::string& word : words) again.push_back(word.data());
    again.push_back(nullptr);
    execvp("xvfb-run", again.data());
    std::fprintf(stderr, "windows_bench: xvfb-run did not start\n");
    return 1;
  }

  // ---- The Linux session, the memory baseline of every architecture.
  LoopbackPage page;
  const std::string host = "127.0.0.1:" + std::to_string(page.port());
  std::vector<std::string> linuxEnvironment = {
      "QUENLOR_WEATHER_MOBILE_HOST=" + host, "QUENLOR_WEATHER_HOST=" + host, "QT_QPA_PLATFORM=xcb"};
  const int linuxRequestsBefore = page.served();
  const auto linuxSession = MedianSession(
      {linuxProbed.string()}, linuxEnvironment, [] {}, kMemoryRuns);
  const bool linuxAskedForPage = page.served() > linuxRequestsBefore;
  if (!linuxSession) {
    std::fprintf(stderr, "windows_bench: a Linux memory run did not paint or did not end\n");
    return 1;
  }
  std::printf("counted on Linux (MiB):%s\n", linuxSession->counted.c_str());
  std::printf("weather page asked for on Linux: %s\n", linuxAskedForPage ? "yes" : "no");

  bool measured = true;
  for (const std::string& arch : arches) {
    measured = MeasureArchitecture(arch, windowsBuilds / arch, linuxProgram, *linuxSession, page) &&
               measured;
  }
  return measured ? 0 : 1;
}
