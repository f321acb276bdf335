// The banner scrolls 5 pixels per tick from right to left, restarts at the frame's
// right edge, pauses while the pointer rests on it and opens the home page on a click.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>

#include "app/banner.h"
#include "app/wiring.h"
#include "platform/qt/qstring_text.h"
#include "platform/qt/transparent_label.h"
#include "settings/program_settings.h"
#include "support/main_window_fixture.h"
#include "support/runtime_widgets.h"
#include "window/layout.h"

namespace {

class BannerTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // Ticks come from the test alone unless a test lets the timer run.
    RuntimeControlTimer(kMainWindow, 时钟1)->stop();
  }
  int left() const { return ControlLeft(kMainWindow, 跑马灯标签); }
  void ticks(int count) {
    for (int i = 0; i < count; ++i) OnClockTick();
  }
  QTimer* timer() const { return RuntimeControlTimer(kMainWindow, 时钟1); }
};

TEST_F(BannerTest, MovesLeftAndRestartsAtTheFramesRightEdge) {
  ASSERT_EQ(left(), 285);
  ticks(1);
  EXPECT_EQ(left(), 280);
  ticks(132);
  EXPECT_EQ(left(), -380);
  ticks(1);
  EXPECT_EQ(left(), 659);
  // A whole pass from 659: the tick that finds -376 (minus the width) restarts it.
  ticks(207);
  EXPECT_EQ(left(), -376);
  ticks(1);
  EXPECT_EQ(left(), 659);
}

TEST_F(BannerTest, StartsRunningAtTwoHundredMilliseconds) {
  MainWindowTest::TearDown();
  MainWindowTest::SetUp();
  EXPECT_EQ(TimerInterval(kMainWindow, 时钟1), 200);
  EXPECT_TRUE(timer()->isActive());
  EXPECT_EQ(timer()->interval(), 200);
  EXPECT_TRUE(waitUntil([&] { return left() < 285; })) << "the timer does not move the banner";
}

TEST_F(BannerTest, PointerOnTheLabelPausesAndOnTheFrameResumes) {
  SetTimerInterval(kMainWindow, 时钟1, 200);
  moveMouseTo(跑马灯标签, QPoint(20, 8));
  EXPECT_EQ(TimerInterval(kMainWindow, 时钟1), 0);
  EXPECT_FALSE(timer()->isActive());
  const int paused = left();
  RuntimeProcessPendingEvents();
  EXPECT_EQ(left(), paused);

  // The label's first column and first row count as outside.
  moveMouseTo(跑马灯标签, QPoint(0, 8));
  EXPECT_EQ(TimerInterval(kMainWindow, 时钟1), 200);
  moveMouseTo(跑马灯标签, QPoint(20, 8));
  EXPECT_EQ(TimerInterval(kMainWindow, 时钟1), 0);
  moveMouseTo(跑马灯标签, QPoint(20, 0));
  EXPECT_EQ(TimerInterval(kMainWindow, 时钟1), 200);

  moveMouseTo(跑马灯标签, QPoint(20, 8));
  ASSERT_EQ(TimerInterval(kMainWindow, 时钟1), 0);
  // Over the frame to the right of the label: running again, ticking 200 ms later.
  moveMouseTo(外形框1, QPoint(left() + 376 + 2, 3));
  EXPECT_EQ(TimerInterval(kMainWindow, 时钟1), 200);
  EXPECT_TRUE(timer()->isActive());
  EXPECT_TRUE(waitUntil([&] { return left() == paused - 5; }));
}

// However the pointer leaves the paused label, the banner runs again: across the form or
// the tabs (no move is reported over the frame then), out of the window, or with the window
// no longer the active one.
TEST_F(BannerTest, LeavingTheLabelAnyWayResumes) {
  struct Case {
    const char* name;
    std::function<void()> leave;
  };
  QWidget other;  // another window of the desktop, to take the activation
  other.resize(80, 40);
  const Case cases[] = {
      {"onto the form", [&] { moveMouseTo(主选择夹, QPoint(300, 200)); }},
      {"onto the tab strip", [&] { moveMouseTo(主选择夹, QPoint(40, 10)); }},
      {"out of the window",
       [&] {
         // What the windowing system tells a window that the pointer has left.
         QEvent left(QEvent::Leave);
         QCoreApplication::sendEvent(window()->windowHandle(), &left);
       }},
      {"window deactivated",
       [&] {
         other.show();
         other.activateWindow();
         ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
       }},
  };
  int x = 20;  // a move to where the pointer already is would be no move
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    SetTimerInterval(kMainWindow, 时钟1, 200);
    moveMouseTo(跑马灯标签, QPoint(++x, 8));
    ASSERT_EQ(TimerInterval(kMainWindow, 时钟1), 0);
    c.leave();
    RuntimeProcessPendingEvents();
    EXPECT_EQ(TimerInterval(kMainWindow, 时钟1), 200);
    other.hide();
  }
}

TEST_F(BannerTest, FrameInsideTestIsStrictOnAllSides) {
  struct Case {
    int x, y;
    bool paused;
  };
  const int l = left();  // 285; top 9; 376 x 16
  const Case cases[] = {
      {l + 1, 10, true},  {l, 10, false},      {l + 375, 24, true}, {l + 376, 10, false},
      {l + 10, 9, false}, {l + 10, 25, false}, {l - 1, 10, false},  {l + 10, 2, false},
  };
  for (const Case& c : cases) {
    SetTimerInterval(kMainWindow, 时钟1, 200);
    OnBannerFrameMouseMove(c.x, c.y, 0);
    EXPECT_EQ(TimerInterval(kMainWindow, 时钟1), c.paused ? 0 : 200) << "at " << c.x << ", " << c.y;
  }
}

TEST_F(BannerTest, SettingTheSameIntervalKeepsThePhase) {
  SetTimerInterval(kMainWindow, 时钟1, 200);
  const int running = timer()->timerId();
  SetTimerInterval(kMainWindow, 时钟1, 200);
  EXPECT_EQ(timer()->timerId(), running) << "the running timer was restarted";
  SetTimerInterval(kMainWindow, 时钟1, 0);
  EXPECT_FALSE(timer()->isActive());
  SetTimerInterval(kMainWindow, 时钟1, 0);
  EXPECT_FALSE(timer()->isActive());
  SetTimerInterval(kMainWindow, 时钟1, 200);
  EXPECT_TRUE(timer()->isActive());
  EXPECT_EQ(timer()->interval(), 200);
}

TEST_F(BannerTest, ClickOpensTheHomePageAndKeepsThePause) {
  moveMouseTo(跑马灯标签, QPoint(30, 8));
  ASSERT_EQ(TimerInterval(kMainWindow, 时钟1), 0);
  clickAt(跑马灯标签, QPoint(30, 8));
  ASSERT_EQ(openedAddresses.size(), 1u);
  EXPECT_EQ(openedAddresses[0], HomePageAddress());
  EXPECT_EQ(TimerInterval(kMainWindow, 时钟1), 0);
  EXPECT_TRUE(navigations.size() == 1u) << "the click navigated the browser";
}

TEST_F(BannerTest, CaptionShowsTheShortAddressAndFitsTheLabel) {
  const Text caption = ControlCaption(kMainWindow, 跑马灯标签);
  EXPECT_EQ(caption.rfind("余票查询结果仅供参考，具体以车站提供信息为准。("_gbk, 0), 0u);
  EXPECT_EQ(caption.find("http://"), Text::npos);
  // One pixel column per half cell of 6 pixels: the caption's bytes times 6.
  EXPECT_LE(static_cast<int>(caption.size()) * 6, ControlWidth(kMainWindow, 跑马灯标签));
}

// The banner with a configured home-page address far longer than the layout's label.
class LongAddressBannerTest : public BannerTest {
 protected:
  bool LoadWindow() override {
    setenv("QUENLOR_HOME_PAGE", "http://127.0.0.1:8306/quenlor/downloads/latest-release/", 1);
    const bool loaded = RuntimeLoadWindow(BuildMainWindowLayout(), MainWindowWiring());
    unsetenv("QUENLOR_HOME_PAGE");
    return loaded;
  }
};

TEST_F(LongAddressBannerTest, TheCaptionIsShownWholeAndRestartsOnceFullyPast) {
  const Text caption = ControlCaption(kMainWindow, 跑马灯标签);
  const Text tail = "127.0.0.1:8306/quenlor/downloads/latest-release)";
  ASSERT_GE(caption.size(), tail.size());
  EXPECT_EQ(caption.substr(caption.size() - tail.size()), tail);
  const int width = ControlWidth(kMainWindow, 跑马灯标签);
  EXPECT_EQ(width, static_cast<int>(caption.size()) * 6);

  // The whole caption on one line, and the closing bracket drawn at the label's right end.
  auto* label = dynamic_cast<GuiTransparentLabel*>(widget(跑马灯标签));
  ASSERT_NE(label, nullptr);
  ASSERT_EQ(label->shownLines().size(), 1u);
  EXPECT_EQ(GbkFromQString(label->shownLines().front()), caption);
  const QImage drawn = label->grab().toImage();
  int rightmostRed = -1;
  for (int x = 0; x < drawn.width(); ++x) {
    for (int y = 0; y < drawn.height(); ++y) {
      const QColor colour(drawn.pixel(x, y));
      if (colour.red() - colour.green() > 60 && colour.red() - colour.blue() > 60) rightmostRed = x;
    }
  }
  EXPECT_GE(rightmostRed, width - 6) << "the end of the caption is not drawn";

  // Five pixels a tick; the restart comes once the label is its whole width past the
  // frame's left edge.
  int ticksToGo = (285 + width) / 5;
  ticks(ticksToGo);
  EXPECT_EQ(left(), 285 - 5 * ticksToGo);
  while (left() > -width) ticks(1);
  EXPECT_LE(left(), -width);
  ticks(1);
  EXPECT_EQ(left(), 659);
}

}  // namespace
