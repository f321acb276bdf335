// Today's date from the system's local clock, as the C library's local time gives it, and
// the seam through which tests fix it.
#include "platform/local_clock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

LocalDate FromCLibrary() {
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  return LocalDate{local->tm_year + 1900, local->tm_mon + 1, local->tm_mday};
}

bool Same(const LocalDate& a, const LocalDate& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

TEST(LocalClock, TodayIsTheLocalDateOfTheCLibrary) {
  // Read between two readings of the reference, so that a midnight in between shows.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const LocalDate before = FromCLibrary();
    const LocalDate today = TodayLocalDate();
    const LocalDate after = FromCLibrary();
    if (!Same(before, after)) continue;
    EXPECT_TRUE(Same(today, before))
        << today.year << '-' << today.month << '-' << today.day << " against " << before.year << '-'
        << before.month << '-' << before.day;
    return;
  }
  FAIL() << "the date kept changing";
}

TEST(LocalClock, ASourceSetForTestingReplacesTheClockUntilCleared) {
  SetLocalDateSourceForTesting([] { return LocalDate{2010, 2, 29}; });
  const LocalDate fixed = TodayLocalDate();
  SetLocalDateSourceForTesting(nullptr);
  EXPECT_TRUE(Same(fixed, LocalDate{2010, 2, 29}));
  EXPECT_TRUE(Same(TodayLocalDate(), FromCLibrary()));
}

}  // namespace
