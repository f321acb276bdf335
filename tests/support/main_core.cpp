// Test entry for binaries without a window: a plain event loop is enough for the
// waiting HTTP engine (on Windows the thread's own message queue is that loop).
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/kept_folder.h"

#ifndef _WIN32
#include <QCoreApplication>
#endif

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // The tests choose their hosts themselves: the user's own settings file is not read, and
  // what the program keeps between runs stays in the test's own folder.
  UseTestKeptFolder();
#ifndef _WIN32
  QCoreApplication application(argc, argv);
#endif
  return RUN_ALL_TESTS();
}
