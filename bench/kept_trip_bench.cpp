// Start-up with the trip of the last run kept: the time from process start to the first
// paint of the main window when the settings folder holds ten watches and the form, beside
// the same program started on an empty settings folder, the two taking turns in the same
// run. The program is the real one with the first-paint probe (quenlor-first-paint); it is
// ended as soon as it has reported its first paint, so that nothing it writes on closing
// changes the next run's folder.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "keep/form_file.h"
#include "keep/watch_file.h"
#include "support/loopback_page.h"
#include "support/report.h"

extern char** environ;

namespace {

constexpr int kRuns = 9;
constexpr auto kRunLimit = std::chrono::seconds(60);

long long SteadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The local date `days` from today.
LocalDate DaysFromToday(int days) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  local.tm_mday += days;
  local.tm_hour = 12;
  std::mktime(&local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string TwoDigits(int value) {
  char text[4];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

// Ten watches of days to come and a form, as a run of the program leaves them.
void WriteLastRun(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder / "quenlor");
  WatchBoard board;
  for (int i = 0; i < static_cast<int>(kMostWatches); ++i) {
    const LocalDate day = DaysFromToday(1 + i);
    TicketQueryForm form;
    form.passengerType = "00";
    form.year = day.year;
    form.month = TwoDigits(day.month);
    form.day = TwoDigits(day.day);
    form.departure = "北京"_gbk;
    form.arrival = "上海"_gbk;
    form.stopKinds = {true, false, false, false, false};
    form.classes = {true, true, true, true, true, true, true};
    WatchRow row;
    row.cells[0] = "T" + std::to_string(100 + i);
    row.cells[1] = "北京"_gbk;
    row.cells[2] = "上海"_gbk;
    for (std::size_t c = 0; c < kWatchedClassCount; ++c) row.cells[kFirstClassCell + c] = "0";
    if (AddWatch(board, NewWatch(form, row, DaysFromToday(0), 0, 300, 0.5))) std::abort();
  }
  std::ofstream(folder / "quenlor" / kWatchesFileName, std::ios::binary) << WatchesText(board);
  KeptForm kept;
  kept.form = board.watches.front().form;
  kept.recentStations = {"上海"_gbk, "北京"_gbk, "南京"_gbk, "杭州"_gbk, "武昌"_gbk};
  std::ofstream(folder / "quenlor" / kFormFileName, std::ios::binary) << FormText(kept);
}

// Milliseconds from the spawn to the reported first paint, the program then ended; nothing
// when it reported none in time.
std::optional<double> TimeToFirstPaint(const std::string& program,
                                       const std::vector<std::string>& extraEnvironment) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string name = program;
  char* argv[] = {name.data(), nullptr};
  int ends[2];
  if (pipe(ends) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, ends[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const long long started = SteadyNanoseconds();
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  if (failed != 0) {
    close(ends[0]);
    return std::nullopt;
  }
  const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
  std::string output;
  std::optional<double> milliseconds;
  char buffer[512];
  while (std::chrono::steady_clock::now() < deadline) {
    const std::size_t at = output.find("first-paint ");
    if (at != std::string::npos && output.find('\n', at) != std::string::npos) {
      milliseconds = (std::atoll(output.c_str() + at + 12) - started) / 1e6;
      break;
    }
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(ends[0], &readable);
    timeval wait{1, 0};
    if (select(ends[0] + 1, &readable, nullptr, nullptr, &wait) > 0) {
      const ssize_t got = read(ends[0], buffer, sizeof buffer);
      if (got <= 0) break;
      output.append(buffer, static_cast<std::size_t>(got));
    }
  }
  kill(pid, SIGKILL);
  close(ends[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return milliseconds;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
  const std::string program = (self.parent_path() / "quenlor-first-paint").string();
  if (!std::filesystem::exists(program)) {
    std::fprintf(stderr, "kept_trip_bench: %s not found\n", program.c_str());
    return 1;
  }
  const std::filesystem::path scratch = std::filesystem::temp_directory_path() /
                                        ("quenlor-kept-trip-bench-" + std::to_string(getpid()));
  const std::filesystem::path kept = scratch / "kept";
  const std::filesystem::path empty = scratch / "empty";
  LoopbackPage page;
  const std::string host = "127.0.0.1:" + std::to_string(page.port());
  std::vector<std::string> environment = {"QUENLOR_WEATHER_MOBILE_HOST=" + host,
                                          "QUENLOR_WEATHER_HOST=" + host};
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
      std::getenv("QT_QPA_PLATFORM") == nullptr) {
    environment.push_back("QT_QPA_PLATFORM=offscreen");
  }
  auto with = environment;
  with.push_back("XDG_CONFIG_HOME=" + kept.string());
  auto without = environment;
  without.push_back("XDG_CONFIG_HOME=" + empty.string());
  // Each run starts from its folder as set here; one unmeasured run of each warms the cache.
  const auto reset = [&] {
    std::filesystem::remove_all(scratch);
    WriteLastRun(kept);
    std::filesystem::create_directories(empty);
  };
  reset();
  TimeToFirstPaint(program, with);
  TimeToFirstPaint(program, without);
  std::vector<double> keptTimes;
  std::vector<double> emptyTimes;
  for (int run = 0; run < kRuns; ++run) {
    reset();
    if (auto t = TimeToFirstPaint(program, with)) keptTimes.push_back(*t);
    if (auto t = TimeToFirstPaint(program, without)) emptyTimes.push_back(*t);
  }
  std::filesystem::remove_all(scratch);
  if (keptTimes.empty() || emptyTimes.empty()) {
    std::fprintf(stderr, "kept_trip_bench: a run did not report its first paint\n");
    return 1;
  }
  const double withFiles = Median(keptTimes);
  const double withoutFiles = Median(emptyTimes);
  std::printf("restoring 10 watches and the form adds %.1f ms to the first paint (goal <= 5 ms)\n",
              withFiles - withoutFiles);
  // The bound of 5 ms more, as the ratio it allows against this run's baseline.
  char goal[32];
  std::snprintf(goal, sizeof goal, "<= %.3fx", (withoutFiles + 5.0) / withoutFiles);
  ReportFigure(
      "first paint, 10 watches and the form kept (median of " + std::to_string(kRuns) + ")",
      withFiles, "same program, nothing kept", withoutFiles, goal, "ms");
  return 0;
}
