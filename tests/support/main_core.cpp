// Test entry for binaries without a window: a plain event loop is enough for the
// waiting HTTP engine (on Windows the thread's own message queue is that loop).
#include <gtest/gtest.h>

#ifndef _WIN32
#include <QCoreApplication>
#endif

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
#ifndef _WIN32
  QCoreApplication application(argc, argv);
#endif
  return RUN_ALL_TESTS();
}
