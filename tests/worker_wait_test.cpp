// Worker threads and the wait for them: the calling thread's events go on during the wait,
// the deadline ends it, an abandoned worker ends by itself, and a wait started by a handler
// inside another one returns first.
#include "platform/worker_wait.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "support/event_timer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A work that runs until it is let go, and says when it has ended.
struct Gate {
  std::atomic<bool> open{false};
  std::atomic<bool> ended{false};
  std::function<void()> Work() {
    return [this] {
      while (!open.load()) std::this_thread::sleep_for(2ms);
      ended = true;
    };
  }
};

#ifdef _WIN32
// The gate that the hook below opens when a WM_QUIT is taken from the thread's queue.
Gate* gateOpenedByTheQuit = nullptr;

LRESULT CALLBACK OnMessageTaken(int code, WPARAM removed, LPARAM message) {
  if (code == HC_ACTION && removed == PM_REMOVE && gateOpenedByTheQuit != nullptr &&
      reinterpret_cast<const MSG*>(message)->message == WM_QUIT) {
    gateOpenedByTheQuit->open = true;
  }
  return CallNextHookEx(nullptr, code, removed, message);
}
#endif

class WorkerWaitTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(WaitForAllWorkerThreads(10s)); }
  void TearDown() override { EXPECT_TRUE(WaitForAllWorkerThreads(10s)); }
};

TEST_F(WorkerWaitTest, EndsWithTheWorkWhileTheEventsGoOn) {
  std::atomic<int> ticks{0};
  RepeatingTimer ticker;
  ticker.Start(20, [&] { ++ticks; });
  // The work ends once the wait has dispatched three ticks: a wait that held the events
  // back would reach its deadline instead.
  WorkerThread worker = StartWorkerThread([&] {
    while (ticks.load() < 3) std::this_thread::sleep_for(2ms);
  });
  ASSERT_TRUE(worker);
  EXPECT_EQ(LiveWorkerThreads(), 1);
  const auto start = Clock::now();
  EXPECT_EQ(WaitForWorkerThread(worker, start + 20s), WorkerWait::kEnded);
  EXPECT_LT(Clock::now() - start, 10s);  // the work's end, not the deadline
  EXPECT_GE(ticks, 3);
  EXPECT_EQ(LiveWorkerThreads(), 0);  // counted as ended before the wait returns
  ReleaseWorkerThread(worker);
  EXPECT_FALSE(worker);
}

TEST_F(WorkerWaitTest, DeadlineEndsTheWaitAndTheAbandonedWorkerEndsByItself) {
  int ticks = 0;
  RepeatingTimer ticker;
  ticker.Start(20, [&] { ++ticks; });  // events that keep waking the wait do not extend it
  Gate gate;
  WorkerThread worker = StartWorkerThread(gate.Work());
  ASSERT_TRUE(worker);
  const auto deadline = Clock::now() + 300ms;
  EXPECT_EQ(WaitForWorkerThread(worker, deadline), WorkerWait::kTimedOut);
  EXPECT_GE(Clock::now(), deadline);
  EXPECT_GE(ticks, 3);
  // A deadline already passed gives the same at once.
  EXPECT_EQ(WaitForWorkerThread(worker, Clock::now() - 1s), WorkerWait::kTimedOut);
  ReleaseWorkerThread(worker);
  EXPECT_EQ(LiveWorkerThreads(), 1);
  gate.open = true;
  EXPECT_TRUE(WaitForAllWorkerThreads(10s));
  EXPECT_EQ(LiveWorkerThreads(), 0);
}

TEST_F(WorkerWaitTest, AWaitStartedByAHandlerReturnsFirst) {
  Gate outerGate, innerGate;
  std::vector<const char*> returned;
  WorkerThread outer = StartWorkerThread(outerGate.Work());
  ASSERT_TRUE(outer);
  RunFromEventLoop([&] {
    WorkerThread inner = StartWorkerThread(innerGate.Work());
    // The outer work ends while this wait runs; the inner one only after that.
    outerGate.open = true;
    // Polled: the atomic's own wait can miss its wake-up where the standard library
    // emulates it (mingw-w64), and the opener would never open.
    std::thread opener([&] {
      while (!outerGate.ended.load()) std::this_thread::sleep_for(2ms);
      innerGate.open = true;
    });
    EXPECT_EQ(WaitForWorkerThread(inner, Clock::now() + 20s), WorkerWait::kEnded);
    returned.push_back("inner");
    opener.join();
  });
  const auto start = Clock::now();
  EXPECT_EQ(WaitForWorkerThread(outer, start + 20s), WorkerWait::kEnded);
  returned.push_back("outer");
  EXPECT_LT(Clock::now() - start, 10s);
  EXPECT_EQ(returned, (std::vector<const char*>{"inner", "outer"}));
}

// A handler gives up the wait it runs inside: that wait returns as soon as the wait the
// handler began meanwhile has, with its worker still at work; a later wait for that worker
// returns at once.
TEST_F(WorkerWaitTest, AnAbandonedWaitReturnsOnceTheWaitNestedInItHas) {
  Gate outerGate, innerGate;
  std::vector<const char*> returned;
  WorkerThread outer = StartWorkerThread(outerGate.Work());
  ASSERT_TRUE(outer);
  RunFromEventLoop([&] {
    AbandonWorkerWait(outer);
    WorkerThread inner = StartWorkerThread(innerGate.Work());
    std::thread opener([&] {
      std::this_thread::sleep_for(100ms);
      innerGate.open = true;
    });
    EXPECT_EQ(WaitForWorkerThread(inner, Clock::now() + 20s), WorkerWait::kEnded);
    returned.push_back("inner");
    opener.join();
  });
  const auto start = Clock::now();
  EXPECT_EQ(WaitForWorkerThread(outer, start + 20s), WorkerWait::kAbandoned);
  returned.push_back("outer");
  EXPECT_LT(Clock::now() - start, 10s);
  EXPECT_EQ(returned, (std::vector<const char*>{"inner", "outer"}));
  EXPECT_FALSE(outerGate.ended.load());
  EXPECT_EQ(WaitForWorkerThread(outer, Clock::now() + 20s), WorkerWait::kAbandoned);
  outerGate.open = true;
  EXPECT_TRUE(WaitForAllWorkerThreads(10s));
}

TEST_F(WorkerWaitTest, NoWorkerIsAFailedWait) {
  EXPECT_EQ(WaitForWorkerThread(nullptr, Clock::now() + 1s), WorkerWait::kFailed);
}

TEST_F(WorkerWaitTest, AskingTheApplicationToEndDoesNotCutTheWaitShort) {
  Gate gate;
  WorkerThread worker = StartWorkerThread(gate.Work());
  ASSERT_TRUE(worker);
  // The work ends only once the wait has taken the request: a wait cut short by it would
  // return first.
#ifdef _WIN32
  // Once asked to end, the wait dispatches nothing more; the work ends when the wait takes
  // the request from the queue.
  gateOpenedByTheQuit = &gate;
  HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, &OnMessageTaken, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  RunFromEventLoop([] { AskApplicationToEnd(); });
#else
  // The wait dispatches on; the work ends at the first tick after the request.
  RepeatingTimer opener;
  RunFromEventLoop([&] {
    AskApplicationToEnd();
    opener.Start(20, [&] { gate.open = true; });
  });
#endif
  EXPECT_EQ(WaitForWorkerThread(worker, Clock::now() + 20s), WorkerWait::kEnded);
#ifdef _WIN32
  UnhookWindowsHookEx(hook);
  gateOpenedByTheQuit = nullptr;
  // The request is handed on to the loop outside the wait.
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
#endif
}

}  // namespace
