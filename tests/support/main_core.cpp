// Test entry for binaries without a window: a plain event loop is enough for the
// waiting HTTP engine.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QCoreApplication>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // The tests choose their hosts themselves: the user's own settings file is not read.
  setenv("XDG_CONFIG_HOME", "/tmp/quenlor-tests-read-no-settings-file", /*overwrite=*/1);
  QCoreApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
