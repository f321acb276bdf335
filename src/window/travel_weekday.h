// The weekday of the travel date, shown after the day box.
#pragma once

#include "platform/local_clock.h"
#include "platform/text.h"

// The weekday of a day of the calendar: "周一" to "周日".
Text WeekdayName(const LocalDate& day);
// Writes the weekday of the travel date, in the year the window shows for it, into 星期标签;
// nothing while no month or day is selected.
void ShowTravelWeekday();
