// The travel date: the month box and the day box, kept consistent with each other.
#pragma once

#include "platform/text.h"

struct TravelDate {
  Text month;  // two digits, "0" when no month is selected
  Text day;    // two digits, "0" when no day is selected
};

// Handler of the month box's list-item-selected event: refills the day box with the
// days of the selected month (February always has 28) and selects day 1.
void OnMonthSelected();
// The selected month and day as two-digit texts, read from the boxes afresh.
TravelDate TravelDateDigits();
// The number of days the day box offers for month index `month` (0 = January, -1 for
// no selection).
int DaysOfMonthIndex(int month);
