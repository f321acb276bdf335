// The day box follows the month picked with the mouse, and the travel date reads as two
// digits each.
#include <gtest/gtest.h>

#include <QComboBox>
#include <string>

#include "support/main_window_fixture.h"
#include "window/travel_date.h"

namespace {

// Picks items in the month and day boxes of the fixture's window, then checks the list and
// selection of the day box and the digits that TravelDateDigits reads from both. DayItems reads
// the box back and Decimals builds the list to compare it with, unpadded from "1". Item indexes
// start at 0, so day 31 is item 30.
std::vector<Text> DayItems() {
  std::vector<Text> items;
  for (int i = 0; i < ComboItemCount(kMainWindow, 日组合框); ++i) {
    items.push_back(ComboItemText(kMainWindow, 日组合框, i));
  }
  return items;
}

std::vector<Text> Decimals(int count) {
  std::vector<Text> items;
  for (int i = 1; i <= count; ++i) items.push_back(std::to_string(i));
  return items;
}

using TravelDateTest = MainWindowTest;

TEST_F(TravelDateTest, PickingAMonthOffersItsDaysAndSelectsTheFirst) {
  struct Case {
    int month;
    int days;
  };
  const Case cases[] = {{1, 31}, {2, 28}, {3, 31}, {4, 30},  {5, 31},  {6, 30},
                        {7, 31}, {8, 31}, {9, 30}, {10, 31}, {11, 30}, {12, 31}};
  for (const Case& c : cases) {
    SCOPED_TRACE("month " + std::to_string(c.month));
    // Start from a late day, so that the reset to the first day shows.
    SetComboSelection(kMainWindow, 日组合框, 26);
    // Month 2 is picked as item 1. The index 26 set before is valid even in February's list of 28,
    // so the selection holds whichever month came before.
    pickItem(月组合框, c.month - 1);
    EXPECT_EQ(ComboSelection(kMainWindow, 月组合框), c.month - 1);
    EXPECT_EQ(DayItems(), Decimals(c.days));
    EXPECT_EQ(ComboSelection(kMainWindow, 日组合框), 0);
  }
}

// The month's index does not change here, so a refill tied only to a changed selection would leave
// day 31 standing.
TEST_F(TravelDateTest, PickingTheSelectedMonthAgainResetsTheDay) {
  pickItem(月组合框, 11);
  pickItem(日组合框, 30);
  ASSERT_EQ(ComboEditText(kMainWindow, 日组合框), "31");
  pickItem(月组合框, 11);
  EXPECT_EQ(ComboSelection(kMainWindow, 日组合框), 0);
  EXPECT_EQ(ComboItemCount(kMainWindow, 日组合框), 31);
}

TEST_F(TravelDateTest, DigitsAreTwoWideAndReadAfresh) {
  pickItem(月组合框, 1);
  EXPECT_EQ(TravelDateDigits().month, "02");
  EXPECT_EQ(TravelDateDigits().day, "01");
  pickItem(月组合框, 11);
  pickItem(日组合框, 24);
  EXPECT_EQ(TravelDateDigits().month, "12");
  EXPECT_EQ(TravelDateDigits().day, "25");
  pickItem(日组合框, 8);
  EXPECT_EQ(TravelDateDigits().day, "09");
  pickItem(日组合框, 9);
  EXPECT_EQ(TravelDateDigits().day, "10");
}

// An index of -1 clears a box, and the result is then "0", not a padded "00".
TEST_F(TravelDateTest, NoSelectionGivesASingleZero) {
  SetComboSelection(kMainWindow, 月组合框, -1);
  SetComboSelection(kMainWindow, 日组合框, -1);
  EXPECT_EQ(TravelDateDigits().month, "0");
  EXPECT_EQ(TravelDateDigits().day, "0");
}

TEST_F(TravelDateTest, TheDateBoxesTakeNoTyping) {
  for (UnitId box : {月组合框, 日组合框, 车次组合框}) {
    EXPECT_FALSE(widgetAs<QComboBox>(box)->isEditable());
  }
}

}  // namespace
