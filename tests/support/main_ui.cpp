// Test entry for binaries that drive the real window, headless unless a platform is
// chosen explicitly.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/program.h"
#include "platform/gui_runtime.h"
#include "support/kept_folder.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
  // The tests choose their hosts themselves: the user's own settings file is not read, and
  // what the program keeps between runs stays in the test's own folder.
  UseTestKeptFolder();
  RuntimeInit(argc, argv, ProgramRuntimeOptions());
  const int result = RUN_ALL_TESTS();
  RuntimeShutdown();
  return result;
}
