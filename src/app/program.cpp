/*
 * Runs the program around its main window and, when no ticket host is set, a bundled sample
 * service. main starts the service before the runtime, calls ProgramEntry, which stays in the
 * message loop until that ends, then shuts the runtime down and stops the service. RunStartWindow
 * registers ReleaseSharedTexts as the exit routine before it loads the window.
 */
#include "app/program.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/wiring.h"
#include "net/shared_texts.h"
#include "platform/process.h"
#include "settings/program_settings.h"
#include "window/layout.h"

namespace {

// Gives the text's storage back, if it holds any.
void ReleaseText(Text& text) {
  // An empty Text's capacity is what it has without extra storage. A text that is empty now but
  // once grew has more, and swapping with a temporary frees it, where clear() could keep it.
  static const std::size_t kInlineCapacity = Text().capacity();
  if (!text.empty() || text.capacity() > kInlineCapacity) Text().swap(text);
}

#ifdef _WIN32
constexpr const char* kSampleServiceFile = "\\quenlor-sample-service.exe";
#else
constexpr const char* kSampleServiceFile = "/quenlor-sample-service";
#endif
// Where an installation under a prefix keeps the service, from the program's bin folder.
constexpr const char* kInstalledServiceFolder = "/../libexec/quenlor";
// How long the service may take to say where it listens.
constexpr int kServiceStartMilliseconds = 10000;
constexpr std::string_view kListeningOn = "listening on ";

}  // namespace

RuntimeOptions ProgramRuntimeOptions() {
  RuntimeOptions options;
  options.browserSandbox = !ProcessRunsAsSuperuser();
  const char* messages = std::getenv(kBrowserMessagesVariable);
  // Set but empty counts as off; any other value turns the messages on, even "0".
  options.browserMessages = messages != nullptr && *messages != '\0';
  return options;
}

bool LoadMainWindow() {
  return RuntimeLoadWindow(MainWindowLayout(), MainWindowWiring());
}

int RunStartWindow(const WindowLayout& layout, const std::vector<WiringRow>& wiring) {
  // The runtime is normally started by main() with the process arguments already.
  static int argc = 1;
  // Static, so the arguments outlive this call if the runtime holds on to them, and a writable
  // array because argv takes char*.
  static char name[] = "quenlor";
  static char* argv[] = {name, nullptr};
  RuntimeInit(argc, argv, ProgramRuntimeOptions());
  RuntimeSetExitRoutine(ReleaseSharedTexts);
  if (!RuntimeLoadWindow(layout, wiring)) RuntimeFatalError("载入启动窗口失败"_gbk);
  RuntimeRunMessageLoop();
  return 0;
}

int ProgramEntry() {
  return RunStartWindow(MainWindowLayout(), MainWindowWiring());
}

void ReleaseSharedTexts() {
  ReleaseText(HttpProxy);
  ReleaseText(HttpUserName);
  ReleaseText(HttpPassword);
}

std::string SampleServicePath() {
  const std::string folder = ExecutableFolder();
  const std::string beside = folder + kSampleServiceFile;
  if (IsRunnableFile(beside)) return beside;
#ifndef _WIN32
  // With the program in /usr/bin this gives /usr/bin/../libexec/quenlor/quenlor-sample-service.
  const std::string installed = folder + kInstalledServiceFolder + kSampleServiceFile;
  if (IsRunnableFile(installed)) return installed;
#endif
  return beside;
}

bool StartSampleServiceWhenNoHost(const std::string& path) {
  if (TicketHostIsSet()) return false;
  const std::optional<std::string> line =
      StartCompanionProcess(path, {"--port", "0"}, kServiceStartMilliseconds);
  if (!line || !line->starts_with(kListeningOn)) {
    // A process that started but announced something else must not be left running.
    StopCompanionProcess();
    std::fprintf(stderr,
                 "quenlor: no ticket host is set, and the sample service %s did not start\n",
                 path.c_str());
    return false;
  }
  // What follows the 13 characters of the prefix is the host, with the port the service was given.
  const std::string host = line->substr(kListeningOn.size());
  UseSampleServiceHost(host);
  std::fprintf(stderr,
               "quenlor: no ticket host is set; the sample service answers on %s with sample "
               "data\n",
               host.c_str());
  return true;
}

void StopSampleService() {
  // main calls this on every normal end, even when no service was started.
  StopCompanionProcess();
  UseSampleServiceHost("");
}
