// The year of a travel day. The ticketing service is asked for a month and a day alone; the
// day meant is the next one with that month and day, today included. The window's legend,
// the query's form and the watches all read the year by this one rule.
#pragma once

#include "platform/local_clock.h"

// The year of the day with `month` (1 to 12) and `day` as seen on `today`: this year's when
// that day has not passed yet, else next year's (a January day picked in December); this
// year when the month or the day is 0 (none picked).
int TravelYearOf(int month, int day, const LocalDate& today);
