// The program's main window for a benchmark that works on it: the runtime started (under
// Qt offscreen, unless a platform is set), the browser and the system's opener kept from
// loading anything, the window loaded and its first events handled.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "app/program.h"
#include "platform/gui_runtime.h"

// False, with a line saying so, when the window could not be built. `argc` is kept by
// reference by the runtime, so it must outlive it (main's own).
inline bool OpenBenchWindow(int& argc, char** argv) {
#ifndef _WIN32
  setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
#endif
  RuntimeInit(argc, argv, ProgramRuntimeOptions());
  SetBrowserNavigationRecorder([](const Text&) {});
  SetOpenAddressRecorder([](const Text&) {});
  if (!LoadMainWindow()) {
    std::printf("the main window could not be built\n");
    return false;
  }
  RuntimeProcessPendingEvents();
  return true;
}
