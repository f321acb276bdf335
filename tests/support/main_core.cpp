// Test entry for binaries without a window: a plain event loop is enough for the
// waiting HTTP engine (on Windows the thread's own message queue is that loop).
#include <gtest/gtest.h>

#include <cstdlib>

#ifndef _WIN32
#include <QCoreApplication>
#endif

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // The tests choose their hosts themselves: the user's own settings file is not read.
#ifdef _WIN32
  _putenv_s("APPDATA", "C:\\quenlor-tests-read-no-settings-file");
#else
  setenv("XDG_CONFIG_HOME", "/tmp/quenlor-tests-read-no-settings-file", /*overwrite=*/1);
  QCoreApplication application(argc, argv);
#endif
  return RUN_ALL_TESTS();
}
