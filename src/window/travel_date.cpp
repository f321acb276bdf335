#include "window/travel_date.h"

#include <cstdlib>
#include <string>

#include "platform/gui_runtime.h"
#include "platform/local_clock.h"
#include "window/controls.h"
#include "window/layout.h"

namespace {

// Two digits for the item at `index`: a "0" goes in front of indexes below 9 (the items
// "1" to "9"), so that no selection (-1) gives "0".
Text TwoDigits(UnitId box, int index) {
  Text item = ComboItemText(kMainWindow, box, index);
  return index < 9 ? "0" + item : item;
}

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
  const LocalDate today = TodayLocalDate();
  const int month = std::atoi(date.month.c_str()), day = std::atoi(date.day.c_str());
  if (month == 0 || day == 0) return today.year;
  const bool passed = month < today.month || (month == today.month && day < today.day);
  return passed ? today.year + 1 : today.year;
}

void ShowTravelYear() {
  SetControlCaption(kMainWindow, 透明标签1, FormLegend(TravelYear(TravelDateDigits())));
}

TravelDate TravelDateDigits() {
  return TravelDate{TwoDigits(月组合框, ComboSelection(kMainWindow, 月组合框)),
                    TwoDigits(日组合框, ComboSelection(kMainWindow, 日组合框))};
}
