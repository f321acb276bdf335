// The program's own window under the Win32 runtime, for tests that drive it with real
// input (support/win32_input.h): the real layout with the real wiring.
//
// Each test gets a fresh window, loaded as the program does, on a fixed day: 29
// February 2012, so that the day box holds the 28 days of February and shows the 28th.
// Every browser navigation is recorded in `navigations` and every address handed to the
// user's browser in `opened`, instead of loading or opening them.
#pragma once

#include <gtest/gtest.h>

#include "support/win32_input.h"

#include <vector>

#include "platform/text.h"
#include "window/controls.h"

class ProgramWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;     // installs the recorders, fixes the date, loads the window
  void TearDown() override;  // destroys the window and removes the recorders

  // The window handle of a control.
  HWND handle(UnitId id);
  // Opens a box's list with the mouse, on its arrow, and clicks its item `index`.
  void pickItem(UnitId combo, int index);

  HWND window = nullptr;
  std::vector<Text> navigations;
  std::vector<Text> opened;
};
