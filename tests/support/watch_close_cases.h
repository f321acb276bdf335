// The user's closing of the real main window while trains are watched, alike on every GUI
// runtime: it asks first, keeps the window and its watches on 取消 and closes the window,
// ending the watches, on 关闭; with nothing watched it closes without a question.
//
// The cases are written once, here, and run by each runtime's own suite, which includes
// this header once after defining the fixture `WatchCloseCases`: a test fixture that loads
// the real main window before each case, with the ticket service answering the query of
// 北京 to 上海 with rows, and with the hooks below as its members, driving the window with
// its system's real input.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/gui_runtime.h"
#include "platform/text.h"
#include "watch/watch_runner.h"

namespace {

// ---- Hooks, members of the suite's WatchCloseCases:
//   bool query();               the query of 北京 to 上海 with a real click; false when its
//                               rows did not come
//   void watchFirstRow();       the first result row's menu opened with a real right click
//                               and its first item, 有票时提醒我, picked
//   void closeAsTheUserDoes();  the user's closing of the window, dispatched until handled
//   bool windowShown();         the window is there and shown
//   bool windowGone();          the window has been destroyed

TEST_F(WatchCloseCases, ClosingWhileWatchingAsksFirstAndClosesOnlyOnYes) {
  std::vector<Text> asked;
  bool answer = false;
  SetQuestionAnswerer([&](const Text& question) {
    asked.push_back(question);
    return answer;
  });
  ASSERT_TRUE(query());
  watchFirstRow();
  ASSERT_EQ(RunningWatches(ProgramWatches()), 1u);
  closeAsTheUserDoes();
  EXPECT_EQ(asked, std::vector<Text>{"正在提醒1个车次，关闭窗口将停止提醒。仍要关闭吗？"_gbk});
  EXPECT_TRUE(windowShown()) << "取消 closed the window";
  EXPECT_EQ(RunningWatches(ProgramWatches()), 1u);
  answer = true;
  closeAsTheUserDoes();
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_TRUE(windowGone()) << "关闭 left the window open";
  EXPECT_EQ(RunningWatches(ProgramWatches()), 0u) << "the watches outlived the window";
}

TEST_F(WatchCloseCases, NothingWatchedClosesWithoutAQuestion) {
  int asked = 0;
  SetQuestionAnswerer([&](const Text&) { return ++asked, false; });
  closeAsTheUserDoes();
  EXPECT_TRUE(windowGone()) << "the window stayed open";
  EXPECT_EQ(asked, 0);
}

}  // namespace
