#include "window/travel_date.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "net/travel_day.h"
#include "platform/gui_runtime.h"
#include "platform/local_clock.h"
#include "window/controls.h"
#include "window/layout.h"
#include "window/travel_weekday.h"

namespace {

// Two digits for the item at `index`: a "0" goes in front of indexes below 9 (the items
// "1" to "9"), so that no selection (-1) gives "0".
Text TwoDigits(UnitId box, int index) {
  Text item = ComboItemText(kMainWindow, box, index);
  return index < 9 ? "0" + item : item;
}

// The year of `date` as seen on `today` (see TravelYear).
int TravelYearOn(const TravelDate& date, const LocalDate& today) {
  return TravelYearOf(std::atoi(date.month.c_str()), std::atoi(date.day.c_str()), today);
}

bool SameDay(const LocalDate& a, const LocalDate& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

bool Before(const LocalDate& a, const LocalDate& b) {
  if (a.year != b.year) return a.year < b.year;
  if (a.month != b.month) return a.month < b.month;
  return a.day < b.day;
}

// The local day on which the boxes were set or last looked at by FollowTheDayChange.
std::optional<LocalDate> daySeen;

}  // namespace

int DaysOfMonthIndex(int month) {
  if (month == 1) return 28;  // February: no leap-year rule
  // The remainder keeps the sign of the month index, so -1 is neither even nor odd.
  if (month <= 6 && month % 2 == 0) return 31;
  if (month >= 7 && month % 2 == 1) return 31;
  return 30;
}

void OnMonthSelected() {
  const int month = ComboSelection(kMainWindow, 月组合框);
  ComboRemoveAllItems(kMainWindow, 日组合框);
  const int days = DaysOfMonthIndex(month);
  for (int day = 1; day <= days; ++day) ComboAddItem(kMainWindow, 日组合框, std::to_string(day));
  SetComboSelection(kMainWindow, 日组合框, 0);
  ShowTravelYear();
}

void OnDaySelected() {
  ShowTravelYear();
}

int TravelYear(const TravelDate& date) {
  return TravelYearOn(date, TodayLocalDate());
}

void SelectTravelDay(const LocalDate& day) {
  SetComboSelection(kMainWindow, 月组合框, day.month - 1);
  OnMonthSelected();
  // A day the month does not have (29 February) selects the month's last day.
  SetComboSelection(kMainWindow, 日组合框, day.day - 1);
  ShowTravelYear();
  daySeen = day;
}

void FollowTheDayChange() {
  const LocalDate today = TodayLocalDate();
  if (daySeen && SameDay(*daySeen, today)) return;
  const std::optional<LocalDate> before = std::exchange(daySeen, today);
  if (!before) return;
  // The day the boxes meant before the change, which the year rule now reads as a year on.
  const TravelDate date = TravelDateDigits();
  const int month = std::atoi(date.month.c_str()), day = std::atoi(date.day.c_str());
  if (month == 0 || day == 0) return;
  if (Before(LocalDate{TravelYearOn(date, *before), month, day}, today)) {
    SelectTravelDay(today);
  } else {
    ShowTravelYear();
  }
}

void ShowTravelYear() {
  SetControlCaption(kMainWindow, 透明标签1, FormLegend(TravelYear(TravelDateDigits())));
  ShowTravelWeekday();
}

TravelDate TravelDateDigits() {
  return TravelDate{TwoDigits(月组合框, ComboSelection(kMainWindow, 月组合框)),
                    TwoDigits(日组合框, ComboSelection(kMainWindow, 日组合框))};
}
