// Test entry for binaries that drive the real window, headless unless a platform is
// chosen explicitly.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/program.h"
#include "platform/gui_runtime.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
  // The tests choose their hosts themselves: the user's own settings file is not read.
  setenv("XDG_CONFIG_HOME", "/tmp/quenlor-tests-read-no-settings-file", /*overwrite=*/1);
  RuntimeInit(argc, argv, ProgramRuntimeOptions());
  const int result = RUN_ALL_TESTS();
  RuntimeShutdown();
  return result;
}
