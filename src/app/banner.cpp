#include "app/banner.h"

#include "platform/gui_runtime.h"
#include "window/controls.h"

namespace {

constexpr int kStep = 5;               // pixels to the left per tick
constexpr int kRunningInterval = 200;  // milliseconds

void SetBannerRunning(bool running) {
  SetTimerInterval(kMainWindow, 时钟1, running ? kRunningInterval : 0);
}

}  // namespace

void OnClockTick() {
  const int width = ControlWidth(kMainWindow, 跑马灯标签);
  const int left = ControlLeft(kMainWindow, 跑马灯标签);
  if (left + width <= 0) {
    // Gone past the frame's left edge: start again at its right edge.
    SetControlLeft(kMainWindow, 跑马灯标签, ControlWidth(kMainWindow, 外形框1));
  }
  SetControlLeft(kMainWindow, 跑马灯标签, ControlLeft(kMainWindow, 跑马灯标签) - kStep);
}

void OnBannerMouseMove(int x, int y, int /*keys*/) {
  // The label's first column and first row count as outside.
  const bool inside = x >= 1 && x < ControlWidth(kMainWindow, 跑马灯标签) && y >= 1 &&
                      y < ControlHeight(kMainWindow, 跑马灯标签);
  SetBannerRunning(!inside);
}

void OnBannerFrameMouseMove(int x, int y, int /*keys*/) {
  const int left = ControlLeft(kMainWindow, 跑马灯标签);
  const int top = ControlTop(kMainWindow, 跑马灯标签);
  const int width = ControlWidth(kMainWindow, 跑马灯标签);
  const int height = ControlHeight(kMainWindow, 跑马灯标签);
  const bool inside = top < y && y < top + height && left < x && x < left + width;
  SetBannerRunning(!inside);
}

void OnBannerMouseLeft(int /*x*/, int /*y*/, int /*keys*/) {
  SetBannerRunning(true);
}

void OnBannerClicked(int /*x*/, int /*y*/, int /*keys*/) {
  OpenHyperlink(kMainWindow, 超级链接框1);
}
