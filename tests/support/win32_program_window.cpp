/*
 * Runs each test against a freshly loaded main window on a fixed date, with outgoing addresses
 * captured in the fixture's vectors, and picks combo box items by real mouse clicks.
 */
#include "support/win32_program_window.h"

#include <commctrl.h>

#include "app/program.h"
#include "platform/gui_runtime.h"
#include "platform/local_clock.h"
#include "platform/win32/gui/runtime_handles.h"

void ProgramWindowTest::SetUp() {
  // Set before the window loads, so that loading already meets the fixed date and the recorders.
  SetLocalDateSourceForTesting([] { return LocalDate{2012, 2, 29}; });
  SetBrowserNavigationRecorder([this](const Text& address) { navigations.push_back(address); });
  SetOpenAddressRecorder([this](const Text& address) { opened.push_back(address); });
  ASSERT_TRUE(LoadMainWindow());
  window = RuntimeWindowHandle(kMainWindow);
  BringToFront(window);
}

void ProgramWindowTest::TearDown() {
  // Destroyed and drained while the recorders still stand; they capture `this`, so they must go
  // before the fixture does.
  RuntimeDestroyWindow(kMainWindow);
  PumpUntilDrained();
  SetBrowserNavigationRecorder(nullptr);
  SetOpenAddressRecorder(nullptr);
  SetLocalDateSourceForTesting(nullptr);
}

HWND ProgramWindowTest::handle(UnitId id) {
  return RuntimeControlHandle(kMainWindow, id);
}

// A failed ASSERT here ends only this method; the calling test runs on.
void ProgramWindowTest::pickItem(UnitId combo, int index) {
  // A station box's suggestions may be open already.
  if (!SendMessageW(handle(combo), CB_GETDROPPEDSTATE, 0, 0)) {
    RECT box;
    GetClientRect(handle(combo), &box);
    Click(handle(combo), box.right - 8, box.bottom / 2);
  }
  ASSERT_TRUE(PumpUntil([&] { return SendMessageW(handle(combo), CB_GETDROPPEDSTATE, 0, 0); }));
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  GetComboBoxInfo(handle(combo), &info);
  // Scrolls first: an item outside the visible rows has a rectangle the click would miss.
  SendMessageW(info.hwndList, LB_SETTOPINDEX, index, 0);
  RECT item{};
  SendMessageW(info.hwndList, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
  Click(info.hwndList, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
  ASSERT_TRUE(PumpUntil([&] { return !SendMessageW(handle(combo), CB_GETDROPPEDSTATE, 0, 0); }));
}
