#include "support/report.h"

#ifdef _WIN32
#include <windows.h>
// The process's memory figures, after windows.h.
#include <psapi.h>
#else
#include <unistd.h>
#endif

#include <cstdio>

void ReportFigure(const std::string& name, double figure, const std::string& baselineName,
                  double baseline, const std::string& goal, const std::string& unit) {
  const double ratio = baseline > 0 ? figure / baseline : 0;
  std::printf("%-48s %12.3f %-4s  baseline (%s) %12.3f  ratio %.2f  goal %s\n", name.c_str(),
              figure, unit.c_str(), baselineName.c_str(), baseline, ratio, goal.c_str());
  std::printf("BENCH|%s|%.6g|%.6g|%.4f|%s|%s\n", name.c_str(), figure, baseline, ratio,
              goal.c_str(), unit.c_str());
  std::fflush(stdout);
}

#ifdef _WIN32

namespace {

PROCESS_MEMORY_COUNTERS MemoryCounters() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) counters = {};
  return counters;
}

}  // namespace

double ResidentKiB() {
  return static_cast<double>(MemoryCounters().WorkingSetSize) / 1024.0;
}

double PeakResidentKiB() {
  return static_cast<double>(MemoryCounters().PeakWorkingSetSize) / 1024.0;
}

void ResetPeakResident() {
  // Windows keeps the peak for the life of the process. Wine takes it from the Linux
  // process's own figures, which start anew when 5 is written to its clear_refs, reached
  // through the drive that maps the root; elsewhere the file is not there.
  if (FILE* refs = std::fopen("Z:\\proc\\self\\clear_refs", "w")) {
    std::fputs("5", refs);
    std::fclose(refs);
  } else {
    std::printf("(the peak could not be started anew: it is the whole process's)\n");
  }
}

#else

// The second field of statm counts resident pages: 2,560 pages of 4,096 bytes give 10,240 KiB. An
// unreadable file gives 0.
double ResidentKiB() {
  long pages = 0, resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1024.0;
}

double PeakResidentKiB() {
  double peak = 0;
  if (FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
      long kib = 0;
      if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) peak = static_cast<double>(kib);
    }
    std::fclose(status);
  }
  return peak;
}

void ResetPeakResident() {
  // Writing 5 to clear_refs sets the process's peak resident size back to its present one.
  if (FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", refs);
    std::fclose(refs);
  }
}

#endif
