// The real main window at 144 and 192 DPI, opened there or moved there from 96 DPI: every
// control stands where the layout puts it, scaled, and the program still reads the
// layout's own numbers; the fonts are scaled; the date fields hold their numbers whole;
// the window holds all its controls; the banner reports the pointer in layout units. And
// the window opened at the system's DPI on a screen too small for the layout there: the
// whole layout scaled down until the window fits the work area, fonts with it, nothing
// clipped, and the least size the opened one (tools/windows-test.sh runs it on screens of
// its own size and DPI as well as on the suite's).
#include <gtest/gtest.h>

#include "support/win32_input.h"

#include <commctrl.h>

#include <cstdio>
#include <string>

#include "platform/gui_runtime.h"
#include "platform/win32/gui/runtime_handles.h"
#include "window/controls.h"
#include "window/layout.h"

namespace {

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

struct DpiCase {
  int dpi;
  // Opened at 96 DPI and then moved to a monitor of `dpi`, rather than opened there.
  bool moved;
};

std::string NameOf(const ::testing::TestParamInfo<DpiCase>& info) {
  return std::to_string(info.param.dpi) + (info.param.moved ? "Moved" : "Opened");
}

int Scaled(int units, int dpi) {
  return MulDiv(units, dpi, 96);
}

struct Pointer {
  int x = -1, y = -1;
};
Pointer pointer;

void OnBannerMove(int x, int y, int) {
  pointer = {x, y};
}

class DpiTest : public ::testing::TestWithParam<DpiCase> {
 protected:
  void SetUp() override {
    pointer = Pointer();
    dpi = GetParam().dpi;
    SetRuntimeDpi(GetParam().moved ? 96 : dpi);
    ASSERT_TRUE(
        RuntimeLoadWindow(MainWindowLayout(), {{跑马灯标签, kEventMouseMove, OnBannerMove}}));
    window = RuntimeWindowHandle(kMainWindow);
    BringToFront(window);
    // The banner stopped, and its label put back where the layout has it.
    SetTimerInterval(kMainWindow, 时钟1, 0);
    for (const ControlLayout& control : MainWindowLayout().controls) {
      if (control.id == 跑马灯标签) SetControlLeft(kMainWindow, control.id, control.left);
    }
    if (!GetParam().moved) return;
    // Every control made first, those of the pages not shown too, so that each is laid
    // out again rather than made at the new DPI.
    for (const ControlLayout& control : MainWindowLayout().controls) {
      RuntimeControlHandle(kMainWindow, control.id);
    }
    RECT outer;
    GetWindowRect(window, &outer);
    RECT suggested{outer.left, outer.top, outer.left + Scaled(outer.right - outer.left, dpi),
                   outer.top + Scaled(outer.bottom - outer.top, dpi)};
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    RECT now;
    GetWindowRect(window, &now);
    EXPECT_TRUE(EqualRect(&now, &suggested)) << "the window takes the place the system suggests";
  }
  void TearDown() override {
    RuntimeDestroyWindow(kMainWindow);
    SetRuntimeDpi(0);
    PumpUntilDrained();
  }
  HWND handle(UnitId id) { return RuntimeControlHandle(kMainWindow, id); }

  int dpi = 96;
  HWND window = nullptr;
};

TEST_P(DpiTest, EveryControlStandsAtItsPlaceScaled) {
  for (const ControlLayout& control : MainWindowLayout().controls) {
    SCOPED_TRACE(std::to_string(control.id));
    // The program keeps its own numbers.
    EXPECT_EQ(ControlLeft(kMainWindow, control.id), control.left);
    EXPECT_EQ(ControlTop(kMainWindow, control.id), control.top);
    EXPECT_EQ(ControlWidth(kMainWindow, control.id), control.width);
    EXPECT_EQ(ControlHeight(kMainWindow, control.id), control.height);
    if (control.kind == ControlKind::Timer) continue;
    // On the screen, the layout's scaled: from the window's client corner, or from the
    // container's corner for a control on a page.
    RECT place;
    ASSERT_TRUE(GetWindowRect(handle(control.id), &place));
    POINT origin{0, 0};
    if (control.parent == 0) {
      ClientToScreen(window, &origin);
    } else {
      RECT container;
      GetWindowRect(handle(control.parent), &container);
      origin = {container.left, container.top};
    }
    EXPECT_EQ(place.left - origin.x, Scaled(control.left, dpi));
    EXPECT_EQ(place.top - origin.y, Scaled(control.top, dpi));
    EXPECT_EQ(place.right - place.left, Scaled(control.width, dpi));
    EXPECT_EQ(place.bottom - place.top, Scaled(control.height, dpi));
  }
}

TEST_P(DpiTest, TheWindowHoldsEveryControl) {
  RECT client;
  GetClientRect(window, &client);
  for (const ControlLayout& control : MainWindowLayout().controls) {
    if (control.parent != 0 || control.kind == ControlKind::Timer ||
        !IsWindowVisible(handle(control.id))) {
      continue;
    }
    RECT place;
    GetWindowRect(handle(control.id), &place);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
    EXPECT_LE(place.right, client.right) << control.id;
    EXPECT_LE(place.bottom, client.bottom) << control.id;
  }
}

TEST_P(DpiTest, FontsAreScaledAndTheDateFieldsHoldTheirNumbers) {
  for (UnitId control : {主选择夹, 月组合框, 日组合框, 列表框, 查询按钮, 全部选择框}) {
    SCOPED_TRACE(std::to_string(control));
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(handle(control), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTW spec{};
    GetObjectW(font, sizeof(spec), &spec);
    EXPECT_EQ(spec.lfHeight, -Scaled(12, dpi));
  }
  for (UnitId control : {月组合框, 日组合框}) {
    SCOPED_TRACE(std::to_string(control));
    HWND combo = handle(control);
    COMBOBOXINFO parts{};
    parts.cbSize = sizeof(parts);
    ASSERT_TRUE(GetComboBoxInfo(combo, &parts));
    HDC dc = GetDC(combo);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(combo, WM_GETFONT, 0, 0)));
    SIZE number{};
    GetTextExtentPoint32W(dc, L"28", 2, &number);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(combo, dc);
    // The number's glyphs, above and below the baseline, fit the field's item area.
    EXPECT_GE(parts.rcItem.right - parts.rcItem.left, number.cx);
    EXPECT_GE(parts.rcItem.bottom - parts.rcItem.top,
              metrics.tmAscent + metrics.tmDescent - metrics.tmInternalLeading);
  }
}

TEST_P(DpiTest, ListColumnsAreScaled) {
  const ControlLayout* list = nullptr;
  for (const ControlLayout& control : MainWindowLayout().controls) {
    if (control.id == 列表框) list = &control;
  }
  ASSERT_NE(list, nullptr);
  ASSERT_FALSE(list->columns.empty());
  for (std::size_t i = 0; i < list->columns.size(); ++i) {
    EXPECT_EQ(SendMessageW(handle(列表框), LVM_GETCOLUMNWIDTH, i, 0),
              Scaled(list->columns[i].width, dpi))
        << "column " << i;
  }
}

TEST_P(DpiTest, BannerReportsThePointerInLayoutUnits) {
  MoveMouse(handle(跑马灯标签), Scaled(20, dpi), Scaled(8, dpi));
  EXPECT_EQ(pointer.x, 20);
  EXPECT_EQ(pointer.y, 8);
  // A move by the program lands at its scaled place.
  SetControlLeft(kMainWindow, 跑马灯标签, 200);
  EXPECT_EQ(ControlLeft(kMainWindow, 跑马灯标签), 200);
  RECT place, frame;
  GetWindowRect(handle(跑马灯标签), &place);
  GetWindowRect(handle(外形框1), &frame);
  EXPECT_EQ(place.left - frame.left, Scaled(200, dpi));
}

INSTANTIATE_TEST_SUITE_P(HighDpi, DpiTest,
                         ::testing::Values(DpiCase{144, false}, DpiCase{192, false},
                                           DpiCase{144, true}, DpiCase{192, true}),
                         NameOf);

// The window on the system's screen at the system's DPI, opened there or moved there from
// a monitor of 96 DPI.
class ScreenFitTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    HDC screen = GetDC(nullptr);
    systemDpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    const bool moved = GetParam();
    SetRuntimeDpi(moved ? 96 : 0);
    ASSERT_TRUE(RuntimeLoadWindow(MainWindowLayout(), {}));
    SetRuntimeDpi(0);
    window = RuntimeWindowHandle(kMainWindow);
    BringToFront(window);
    SetTimerInterval(kMainWindow, 时钟1, 0);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    work = monitor.rcWork;
    if (!moved) return;
    for (const ControlLayout& control : MainWindowLayout().controls) {
      RuntimeControlHandle(kMainWindow, control.id);
    }
    // The system's suggestion: the window as it was, scaled.
    RECT outer;
    GetWindowRect(window, &outer);
    RECT suggested{outer.left, outer.top, outer.left + Scaled(outer.right - outer.left, systemDpi),
                   outer.top + Scaled(outer.bottom - outer.top, systemDpi)};
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(systemDpi, systemDpi),
                 reinterpret_cast<LPARAM>(&suggested));
  }
  void TearDown() override {
    RuntimeDestroyWindow(kMainWindow);
    PumpFor(20);
  }
  HWND handle(UnitId id) { return RuntimeControlHandle(kMainWindow, id); }
  // The DPI the layout is drawn at, read from the list's width on the screen.
  int layoutDpi() {
    const ControlLayout* list = nullptr;
    for (const ControlLayout& control : MainWindowLayout().controls) {
      if (control.id == 列表框) list = &control;
    }
    RECT place{};
    GetWindowRect(handle(列表框), &place);
    return MulDiv(place.right - place.left, 96, list->width);
  }

  int systemDpi = 96;
  RECT work{};
  HWND window = nullptr;
};

TEST_P(ScreenFitTest, TheWindowFitsTheWorkAreaWithTheLayoutScaledWhole) {
  std::printf("screen %ldx%ld, %d DPI, layout at %d DPI\n", work.right - work.left,
              work.bottom - work.top, systemDpi, layoutDpi());
  RECT outer{};
  GetWindowRect(window, &outer);
  EXPECT_GE(outer.left, work.left);
  EXPECT_GE(outer.top, work.top);
  EXPECT_LE(outer.right, work.right);
  EXPECT_LE(outer.bottom, work.bottom);

  // The layout at the system's DPI is drawn there if it fits, else scaled down to fit.
  const WindowLayout& layout = MainWindowLayout();
  const bool fitsWhole = Scaled(layout.width, systemDpi) <= work.right - work.left &&
                         Scaled(layout.height, systemDpi) <= work.bottom - work.top;
  if (fitsWhole) {
    EXPECT_EQ(layoutDpi(), systemDpi);
  } else {
    EXPECT_LT(layoutDpi(), systemDpi);
  }

  // Every control of every page inside its parent's client area (the window's for those on
  // the window), so that none is cut off. (At 96 DPI the window keeps the layout's outer
  // size, whose frame is the fixed one: there its resizable frame takes two pixels.)
  const bool scaled = layoutDpi() != 96;
  for (const ControlLayout& control : layout.controls) {
    if (control.kind == ControlKind::Timer || !scaled) continue;
    SCOPED_TRACE(std::to_string(control.id));
    HWND made = handle(control.id);
    ASSERT_NE(made, nullptr);
    HWND parent = GetParent(made);
    RECT place{}, room{};
    GetWindowRect(made, &place);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
    GetClientRect(parent, &room);
    EXPECT_GE(place.left, room.left);
    EXPECT_GE(place.top, room.top);
    EXPECT_LE(place.right, room.right);
    EXPECT_LE(place.bottom, room.bottom);
  }

  // The fonts follow the layout's scale, and the buttons' captions fit in them.
  const int fontHeight = MulDiv(12, layoutDpi(), 96);
  for (UnitId control : {查询按钮, 学生按钮, 农民工按钮}) {
    SCOPED_TRACE(std::to_string(control));
    HWND button = handle(control);
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTW spec{};
    GetObjectW(font, sizeof(spec), &spec);
    EXPECT_NEAR(-spec.lfHeight, fontHeight, 1);
    wchar_t caption[64] = {};
    const int length = GetWindowTextW(button, caption, 64);
    HDC dc = GetDC(button);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE text{};
    GetTextExtentPoint32W(dc, caption, length, &text);
    SelectObject(dc, old);
    ReleaseDC(button, dc);
    RECT face{};
    GetClientRect(button, &face);
    EXPECT_LE(text.cx, face.right) << "the caption is cut off";
    EXPECT_LE(text.cy, face.bottom) << "the caption is cut off";
  }

  // The least size is the size it opened at.
  SetWindowPos(window, nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT least{};
  GetWindowRect(window, &least);
  EXPECT_EQ(least.right - least.left, outer.right - outer.left);
  EXPECT_EQ(least.bottom - least.top, outer.bottom - outer.top);
}

INSTANTIATE_TEST_SUITE_P(SystemScreen, ScreenFitTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Moved" : "Opened");
                         });

}  // namespace
