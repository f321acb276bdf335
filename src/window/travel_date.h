// The travel date: the month box and the day box, kept consistent with each other.
#pragma once

#include "platform/local_clock.h"
#include "platform/text.h"

struct TravelDate {
  Text month;  // two digits, "0" when no month is selected
  Text day;    // two digits, "0" when no day is selected
};

// Handler of the month box's list-item-selected event: refills the day box with the
// days of the selected month (February always has 28), selects day 1 and shows the year
// of the date now chosen.
void OnMonthSelected();
// The selected month and day as two-digit texts, read from the boxes afresh.
TravelDate TravelDateDigits();
// The year of the travel date as the window shows it: the next day with its month and day
// on or after today (a January date picked in December lies in the next year); this year
// while no month or day is selected. The requests always send 2010.
int TravelYear(const TravelDate& date);
// Writes the travel date's year into the form legend 透明标签1, and its weekday after the
// day box.
void ShowTravelYear();
// Selects `day`'s month and day in the boxes (a day the month does not have, 29 February,
// selects its last), shows its year, and counts `day` as the day the boxes were last set
// on, for FollowTheDayChange.
void SelectTravelDay(const LocalDate& day);
// Run every second: once the local day has changed since the boxes were set or last
// looked at, boxes that hold a day now past (the day that was today, for one) move to the
// new today; a day still to come stays.
void FollowTheDayChange();
// Handler of the day box's list-item-selected event: the legend's year follows the day.
void OnDaySelected();
// The number of days the day box offers for month index `month` (0 = January, -1 for
// no selection).
int DaysOfMonthIndex(int month);
