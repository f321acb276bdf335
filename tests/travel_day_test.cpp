// The one rule for the year of a travel day that is given by its month and day alone.
#include "net/travel_day.h"

#include <gtest/gtest.h>

namespace {

TEST(TravelDay, TheNextDayWithItsMonthAndDay) {
  struct Case {
    int month, day;
    LocalDate today;
    int year;
  };
  const Case cases[] = {
      {5, 18, {2027, 5, 18}, 2027},  // today
      {5, 19, {2027, 5, 18}, 2027},  // tomorrow
      {5, 17, {2027, 5, 18}, 2028},  // yesterday: next year's
      {4, 30, {2027, 5, 1}, 2028},   // an earlier month
      {12, 31, {2027, 1, 1}, 2027},  // the year's last day, seen on its first
      {1, 1, {2027, 12, 31}, 2028},  // a January day picked in December
      {12, 31, {2027, 12, 31}, 2027},
      {2, 28, {2028, 2, 29}, 2029},  // a leap day seen after the 28th
      {0, 18, {2027, 5, 18}, 2027},  // no month picked
      {5, 0, {2027, 5, 18}, 2027},   // no day picked
      {0, 0, {2027, 12, 31}, 2027},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.month) + "-" + std::to_string(c.day) + " seen on " +
                 std::to_string(c.today.year) + "-" + std::to_string(c.today.month) + "-" +
                 std::to_string(c.today.day));
    EXPECT_EQ(TravelYearOf(c.month, c.day, c.today), c.year);
  }
}

}  // namespace
