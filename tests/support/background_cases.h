// Closing the real main window while trains are watched where a status icon can be shown,
// alike on every GUI runtime: the question of three answers, the window in the background
// with the status icon's tip and menu, the ways back to the window, and a second start of
// the program bringing the running one forward.
//
// The cases are written once, here, and run by each runtime's own suite, which includes
// this header once after defining the fixture `BackgroundCases`: a test fixture that loads
// the real main window before each case, with the ticket service answering the query of
// 北京 to 上海 with rows, the status icon available, and with the hooks below as its members,
// driving the window and the icon as the user's system does.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/background.h"
#include "app/program.h"
#include "platform/background.h"
#include "platform/gui_runtime.h"
#include "platform/text.h"
#include "watch/watch_runner.h"
#include "window/controls.h"

namespace {

// ---- Hooks, members of the suite's BackgroundCases:
//   bool query();                the query of 北京 to 上海 with a real click; false when its
//                                rows did not come
//   void watchFirstRow();        the first result row's menu opened with a real right click
//                                and its first item, 有票时提醒我, picked
//   void pickFromMenuOnRow(int row, int item);  the same on any row, for any item
//   void closeAsTheUserDoes();   the user's closing of the window, dispatched until handled
//   bool windowShown();          the window is there and shown
//   bool windowGone();           the window has been destroyed
//   bool iconOnTheDesktop();     the desktop shows the program's status icon, standing for
//                                the program in the background
//   Text iconTip();              its tip, as the desktop reads it
//   std::vector<Text> iconMenu();  its menu's captions, as the desktop reads them
//   void pickFromIconMenu(int);  the desktop's choice of the menu's item
//   void activateIcon();         the desktop's activation of the icon (a click on it)
//   void activateNotification(); the desktop's activation of a notification just shown
//   void takeTheIconsAway();     the desktop from now on has nowhere to show a status icon
//   int iconsRegistered();       how many status icons the desktop has been given so far
//   int startAgain();            starts the program once more, waits for it to end and
//                                returns its exit code

constexpr int kWatchPage = 4;

// The window's state after one of the question's answers or one of the ways out of the
// background.
struct After {
  bool shown, gone, icon;
  std::size_t watches;
};

void ExpectAfter(const After& got, const After& expected, const std::string& what) {
  EXPECT_EQ(got.shown, expected.shown) << what << ": the window shown";
  EXPECT_EQ(got.gone, expected.gone) << what << ": the window destroyed";
  EXPECT_EQ(got.icon, expected.icon) << what << ": the status icon shown";
  EXPECT_EQ(got.watches, expected.watches) << what << ": the watches running";
}

TEST_F(BackgroundCases, TheCloseQuestionHasThreeAnswers) {
  struct Case {
    int answer;
    const char* name;
    After expected;
  };
  const Case cases[] = {
      {0, "取消", {true, false, false, 1}},
      {1, "后台继续提醒", {false, false, true, 1}},
      {2, "退出", {false, true, false, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (windowGone()) {
      ASSERT_TRUE(LoadMainWindow());
    }
    ProgramWatches() = WatchBoard{};
    SetTabbedPage(kMainWindow, 主选择夹, 1);
    std::vector<Text> asked;
    SetChoiceAnswerer([&](const Text& question) {
      asked.push_back(question);
      return c.answer;
    });
    SetQuestionAnswerer([&](const Text& question) {
      asked.push_back("two answers: "_gbk + question);
      return false;
    });
    ASSERT_TRUE(query());
    watchFirstRow();
    ASSERT_EQ(RunningWatches(ProgramWatches()), 1u);
    closeAsTheUserDoes();
    EXPECT_EQ(
        asked,
        std::vector<Text>{
            "正在提醒1个车次。\n“后台继续提醒”：关闭窗口，程序在通知区域继续提醒；\n“退出”：停止提醒，下次启动时继续提醒。"_gbk});
    const After got{windowShown(), windowGone(), iconOnTheDesktop(),
                    RunningWatches(ProgramWatches())};
    ExpectAfter(got, c.expected, c.name);
    if (c.expected.icon) {
      EXPECT_EQ(iconTip(), "Quenlor：正在提醒1个车次"_gbk);
    }
    if (!c.expected.gone) ShowWindowOnWatchPage();
  }
}

TEST_F(BackgroundCases, TheIconsMenuAndActivationsEndTheBackground) {
  struct Case {
    const char* name;
    std::function<void()> act;
    After expected;
  };
  const Case cases[] = {
      {"显示窗口", [this] { pickFromIconMenu(0); }, {true, false, false, 2}},
      {"the icon activated", [this] { activateIcon(); }, {true, false, false, 2}},
      {"a notification activated", [this] { activateNotification(); }, {true, false, false, 2}},
      {"全部取消", [this] { pickFromIconMenu(1); }, {false, true, false, 0}},
      {"退出", [this] { pickFromIconMenu(2); }, {false, true, false, 0}},
  };
  SetChoiceAnswerer([](const Text&) { return 1; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (windowGone()) {
      ASSERT_TRUE(LoadMainWindow());
    }
    ProgramWatches() = WatchBoard{};
    SetTabbedPage(kMainWindow, 主选择夹, 1);
    ASSERT_TRUE(query());
    watchFirstRow();
    pickFromMenuOnRow(1, 0);
    ASSERT_EQ(RunningWatches(ProgramWatches()), 2u);
    closeAsTheUserDoes();
    ASSERT_TRUE(iconOnTheDesktop());
    EXPECT_EQ(iconTip(), "Quenlor：正在提醒2个车次"_gbk);
    EXPECT_EQ(iconMenu(), (std::vector<Text>{"显示窗口"_gbk, "全部取消"_gbk, "退出"_gbk}));
    c.act();
    const After got{windowShown(), windowGone(), iconOnTheDesktop(),
                    RunningWatches(ProgramWatches())};
    ExpectAfter(got, c.expected, c.name);
    if (got.shown) {
      EXPECT_EQ(TabbedPage(kMainWindow, 主选择夹), kWatchPage);
    }
  }
}

// A watch cancelled or ended while the window is away changes the icon's tip; the last one
// leaves the program nothing to do.
TEST_F(BackgroundCases, TheTipCountsTheWatchesAndTheLastOneEndsTheProgram) {
  SetChoiceAnswerer([](const Text&) { return 1; });
  ASSERT_TRUE(query());
  watchFirstRow();
  pickFromMenuOnRow(1, 0);
  closeAsTheUserDoes();
  ASSERT_TRUE(iconOnTheDesktop());
  CancelWatches({0});
  EXPECT_EQ(iconTip(), "Quenlor：正在提醒1个车次"_gbk);
  EXPECT_FALSE(windowShown());
  CancelWatches({0});
  EXPECT_TRUE(windowGone());
  EXPECT_FALSE(iconOnTheDesktop());
}

TEST_F(BackgroundCases, WithNowhereToShowTheIconTheQuestionStaysAsBefore) {
  takeTheIconsAway();
  int choices = 0;
  SetChoiceAnswerer([&](const Text&) { return ++choices, 1; });
  std::vector<Text> asked;
  SetQuestionAnswerer([&](const Text& question) {
    asked.push_back(question);
    return false;
  });
  ASSERT_TRUE(query());
  watchFirstRow();
  closeAsTheUserDoes();
  EXPECT_EQ(choices, 0);
  EXPECT_EQ(asked, std::vector<Text>{"正在提醒1个车次，关闭窗口将停止提醒。仍要关闭吗？"_gbk});
  EXPECT_TRUE(windowShown());
  EXPECT_FALSE(iconOnTheDesktop());
}

TEST_F(BackgroundCases, ASecondStartBringsTheRunningOneForward) {
  ASSERT_TRUE(ClaimSingleInstance());
  SetUpBackground();
  SetChoiceAnswerer([](const Text&) { return 1; });
  ASSERT_TRUE(query());
  watchFirstRow();
  closeAsTheUserDoes();
  ASSERT_FALSE(windowShown());
  const int registered = iconsRegistered();
  EXPECT_EQ(startAgain(), 0);
  EXPECT_TRUE(waitUntil([&] { return windowShown(); })) << "the running window stayed hidden";
  EXPECT_FALSE(iconOnTheDesktop());
  EXPECT_EQ(iconsRegistered(), registered) << "the second start showed an icon of its own";
  EXPECT_EQ(RunningWatches(ProgramWatches()), 1u);
  // Shown, it is brought forward all the same, and the later start still ends at once.
  EXPECT_EQ(startAgain(), 0);
  EXPECT_TRUE(windowShown());
}

}  // namespace
