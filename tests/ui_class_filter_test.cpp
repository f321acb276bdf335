// The all-classes box stays checked exactly when the six class boxes are, whether the
// boxes are clicked with the mouse or toggled with the space bar.
#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <string>

#include "support/main_window_fixture.h"

namespace {

// Drives the check boxes of the main window and reads their marks back with IsChecked. The test
// parameter makes toggle() use a mouse click or the space bar, so each TEST_P body runs once per
// input kind, while checkedClassBoxes() counts the marks over kClassBoxes. Those bodies count on
// starting with all seven boxes checked. The last test bypasses user input and writes the marks
// with SetChecked.
const UnitId kClassBoxes[] = {特快选择框, 直特选择框, 动车选择框,
                              快速选择框, 普快选择框, 临客选择框};

enum class Toggle { Mouse, SpaceBar };

class ClassFilterTest : public MainWindowTest, public testing::WithParamInterface<Toggle> {
 protected:
  void toggle(UnitId box) {
    if (GetParam() == Toggle::Mouse) {
      click(box);
    } else {
      pressKey(box, Qt::Key_Space);
    }
  }
  int checkedClassBoxes() const {
    int count = 0;
    for (UnitId box : kClassBoxes) count += IsChecked(kMainWindow, box) ? 1 : 0;
    return count;
  }
};

TEST_P(ClassFilterTest, AllClassesSetsAndClearsEveryClassBox) {
  toggle(全部选择框);
  EXPECT_FALSE(IsChecked(kMainWindow, 全部选择框));
  EXPECT_EQ(checkedClassBoxes(), 0);
  toggle(全部选择框);
  EXPECT_TRUE(IsChecked(kMainWindow, 全部选择框));
  EXPECT_EQ(checkedClassBoxes(), 6);
}

TEST_P(ClassFilterTest, ClearingOneClassClearsAllClassesAndCheckingItBackRestoresIt) {
  for (UnitId box : kClassBoxes) {
    SCOPED_TRACE(std::to_string(box));
    toggle(box);
    EXPECT_FALSE(IsChecked(kMainWindow, box));
    EXPECT_FALSE(IsChecked(kMainWindow, 全部选择框));
    EXPECT_EQ(checkedClassBoxes(), 5);
    toggle(box);
    EXPECT_TRUE(IsChecked(kMainWindow, 全部选择框));
    EXPECT_EQ(checkedClassBoxes(), 6);
  }
}

// With i running from 5 to 0, the count of checked boxes climbs from 1 to 6. The all-classes box
// must stay clear through i = 1, when five are checked, and turn on at i = 0.
TEST_P(ClassFilterTest, OnlyTheSixthCheckedClassChecksAllClasses) {
  toggle(全部选择框);
  ASSERT_EQ(checkedClassBoxes(), 0);
  // Check them in reverse order, so that the handler's test of all six matters.
  for (int i = 5; i >= 0; --i) {
    toggle(kClassBoxes[i]);
    EXPECT_EQ(IsChecked(kMainWindow, 全部选择框), i == 0) << "after box " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(ByMouseAndKey, ClassFilterTest,
                         testing::Values(Toggle::Mouse, Toggle::SpaceBar),
                         [](const testing::TestParamInfo<Toggle>& info) {
                           return std::string(info.param == Toggle::Mouse ? "Mouse" : "SpaceBar");
                         });

using ProgramWritesTest = MainWindowTest;

TEST_F(ProgramWritesTest, SettingACheckMarkRaisesNoEvent) {
  SetChecked(kMainWindow, 全部选择框, false);
  EXPECT_EQ(IsChecked(kMainWindow, 特快选择框), true);
  SetChecked(kMainWindow, 动车选择框, false);
  EXPECT_FALSE(IsChecked(kMainWindow, 全部选择框));
  // All six class boxes are checked again here, so a handler run by this write would check the
  // all-classes box too.
  SetChecked(kMainWindow, 动车选择框, true);
  EXPECT_FALSE(IsChecked(kMainWindow, 全部选择框)) << "the class handler ran";
}

}  // namespace
