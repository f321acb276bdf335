// Test entry for the binaries that drive the real Win32 window: the runtime lives for
// the whole run, as it does in the program.
#include <gtest/gtest.h>

#include "platform/gui_runtime.h"
#include "support/kept_folder.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // What the program keeps between runs stays in the test's own folder.
  UseTestKeptFolder();
  RuntimeInit(argc, argv);
  const int result = RUN_ALL_TESTS();
  RuntimeShutdown();
  return result;
}
