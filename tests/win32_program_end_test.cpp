// The end of the program under the Win32 runtime: closing the main window ends the
// message loop, also while a handler waits in a nested loop (the window is hidden and
// out of reach at once, and destroyed once the handler has returned), and the exit
// routine runs exactly once.
#include <gtest/gtest.h>

#include "support/button_timer_window.h"
#include "support/win32_input.h"

#include "platform/gui_runtime.h"
#include "platform/win32/gui/runtime_handles.h"

namespace {

constexpr WindowId kWindow = 0x52010001u;
constexpr UnitId kButton = 0x16010086u;
constexpr UnitId kTimer = 0x160101bbu;

int exitRoutineCalls = 0;
HWND window = nullptr;
bool hiddenButKeptDuringWait = false;
bool outOfReachDuringWait = false;
int ticksWhileWaiting = 0;
bool waiting = false;
bool waitEnded = false;

void OnExit() {
  ++exitRoutineCalls;
}

// Waits as a request does, dispatching messages, until the window is gone.
void OnButton(int, int, int) {
  waiting = true;
  PumpUntil([] { return RuntimeWindowHandle(kWindow) == nullptr; }, 10000);
  // Closed while this handler runs: hidden, but its windows stay until it has returned.
  hiddenButKeptDuringWait = IsWindow(window) && !IsWindowVisible(window);
  outOfReachDuringWait =
      RuntimeControlHandle(kWindow, kButton) == nullptr && ControlCaption(kWindow, kButton).empty();
  waiting = false;
  waitEnded = true;
}

// The user closes the window a few ticks into the wait.
void OnTick(int, int, int) {
  if (waiting && ++ticksWhileWaiting == 3) {
    PostMessageW(RuntimeWindowHandle(kWindow), WM_CLOSE, 0, 0);
  }
}

WindowLayout Window() {
  return LayoutOf({.window = kWindow,
                   .button = kButton,
                   .timer = kTimer,
                   .title = "end test",
                   .buttonCaption = "wait"});
}

TEST(ProgramEndTest, ClosingTheWindowDuringANestedWaitEndsTheLoopAndTheExitRoutineRunsOnce) {
  // The test entry has started the runtime.
  RuntimeSetExitRoutine(OnExit);
  RuntimeRunMessageLoop();  // no window: returns at once
  ASSERT_TRUE(RuntimeLoadWindow(
      Window(), {{kButton, kEventClicked, OnButton}, {kTimer, kEventTick, OnTick}}));
  window = RuntimeWindowHandle(kWindow);
  BringToFront(window);
  // The click waits in the input queue until the message loop takes it.
  HWND button = RuntimeControlHandle(kWindow, kButton);
  MoveMouse(button, 40, 12);
  INPUT click[2] = {};
  for (INPUT& input : click) input.type = INPUT_MOUSE;
  click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, click, sizeof(INPUT));
  RuntimeRunMessageLoop();
  EXPECT_TRUE(waitEnded);
  EXPECT_TRUE(hiddenButKeptDuringWait);
  EXPECT_TRUE(outOfReachDuringWait);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(RuntimeWindowHandle(kWindow), nullptr);
  EXPECT_EQ(exitRoutineCalls, 0) << "the exit routine ran before the program ended";
  RuntimeShutdown();
  RuntimeShutdown();
  EXPECT_EQ(exitRoutineCalls, 1);
}

}  // namespace
