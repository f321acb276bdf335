// Today's date on the local clock, with a seam through which tests fix the date.
#pragma once

#include <functional>

struct LocalDate {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
};

// The current local date (or the test's date when a source is set).
LocalDate TodayLocalDate();
// Replaces the clock with `source`; an empty function restores the real clock.
void SetLocalDateSourceForTesting(std::function<LocalDate()> source);
