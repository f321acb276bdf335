/*
 * Takes the process from runtime start to the end of the message loop. ProgramEntry passes the
 * main window's layout and wiring to RunStartWindow, and the exit routine installed there empties
 * the shared HTTP texts. LoadMainWindow builds the same window without entering the loop.
 */
#include "app/program.h"

#include <cstdlib>

#include "app/wiring.h"
#include "net/shared_texts.h"
#include "platform/process.h"
#include "window/layout.h"

namespace {

// Gives the text's storage back, if it holds any.
void ReleaseText(Text& text) {
  // An empty Text's capacity is its inline buffer, so more than that means heap storage, which a
  // cleared text can still hold; swapping with a temporary frees it, where clear() would not.
  static const std::size_t kInlineCapacity = Text().capacity();
  if (!text.empty() || text.capacity() > kInlineCapacity) Text().swap(text);
}

}  // namespace

RuntimeOptions ProgramRuntimeOptions() {
  RuntimeOptions options;
  options.browserSandbox = !ProcessRunsAsSuperuser();
  const char* messages = std::getenv(kBrowserMessagesVariable);
  options.browserMessages = messages != nullptr && *messages != '\0';
  return options;
}

bool LoadMainWindow() {
  return RuntimeLoadWindow(MainWindowLayout(), MainWindowWiring());
}

int RunStartWindow(const WindowLayout& layout, const std::vector<WiringRow>& wiring) {
  // The runtime is normally started by main() with the process arguments already.
  static int argc = 1;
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
