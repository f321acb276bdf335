// A fixture that loads the real main window, as the program does, for tests that drive
// it with real mouse and key events.
//
// Use it by deriving the test from MainWindowTest:
//
//   TEST_F(MainWindowTest, PickingFebruaryLeaves28Days) {
//     pickItem(月组合框, 1);
//     EXPECT_EQ(ComboItemCount(kMainWindow, 日组合框), 28);
//   }
//
// Each test gets a fresh window. SetUp fixes today's date (override Today(), or pass a
// date to the constructor of a derived fixture), records every browser navigation in
// `navigations` and every address handed to the user's browser in `openedAddresses`
// instead of loading or opening them, and loads the window through LoadMainWindow(), so
// that the created handler has run and the window is shown when the test body starts.
// The runtime's own calls (ComboSelection, IsChecked, ...) read the window's state;
// widget() gives the Qt widget of a control for Qt Test's events.
#pragma once

#include <gtest/gtest.h>

#include <QPoint>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <vector>

#include "platform/gui_runtime.h"
#include "platform/local_clock.h"
#include "platform/text.h"
#include "window/controls.h"

class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest() = default;
  explicit MainWindowTest(LocalDate date) : today(date) {}

  // The date the window is created on; by default `today`.
  virtual LocalDate Today() { return today; }

  void SetUp() override;     // installs the recorders, fixes the date, loads the window
  void TearDown() override;  // closes and destroys the window
  // Loads the window; by default as the program does (LoadMainWindow).
  virtual bool LoadWindow();

  // The main window's own widget, and the Qt widget of a control (null for the timer).
  QWidget* window() const;
  QWidget* widget(UnitId control) const;
  template <class T>
  T* widgetAs(UnitId control) const {
    return qobject_cast<T*>(widget(control));
  }

  // A real left click at the centre of the control (a combo box: of its arrow, which
  // opens the list).
  void click(UnitId control);
  // A real left click at `at`, in the control's own coordinates.
  void clickAt(UnitId control, QPoint at);
  // Real key events into the edit field of an editable combo box (focused first). A
  // character without a key of its own (Chinese) comes as the text of a key event, as
  // an input method delivers it.
  void typeInto(UnitId combo, const QString& keys);
  // A real key press and release on the control (focused first), e.g. Qt::Key_Space.
  void pressKey(UnitId control, int key);
  // A real key press and release where the keyboard is: in the open list of a combo box,
  // else in the focused control.
  void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // The control whose widget holds (or contains) the keyboard focus; 0 for none.
  UnitId focusedControl() const;
  // A real click that opens the combo box's list; its drop-down event runs first.
  void openDropDown(UnitId combo);
  // Opens the list if it is not open, then clicks the item with the mouse.
  void pickItem(UnitId combo, int index);
  // True while the combo box's list is open.
  bool dropDownOpen(UnitId combo) const;
  // A real pointer move (no button held) to `at` in the control's coordinates.
  void moveMouseTo(UnitId control, QPoint at);
  // Clicks the tab of page `page` (1-based) of the main tabs.
  void showPage(int page);
  // Runs the event loop until `condition` holds or `timeout` has passed; returns the
  // condition's last value.
  bool waitUntil(const std::function<bool()>& condition,
                 std::chrono::milliseconds timeout = std::chrono::seconds(5));

  LocalDate today{2010, 5, 17};
  std::vector<Text> navigations;      // every browser navigation, in order
  std::vector<Text> openedAddresses;  // every address handed to the user's browser
};
