#include "window/travel_weekday.h"

#include <chrono>
#include <cstdlib>

#include "platform/gui_runtime.h"
#include "window/controls.h"
#include "window/travel_date.h"

Text WeekdayName(const LocalDate& day) {
  static const char* const kNames[] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
  const std::chrono::year_month_day date{std::chrono::year(day.year),
                                         std::chrono::month(static_cast<unsigned>(day.month)),
                                         std::chrono::day(static_cast<unsigned>(day.day))};
  if (!date.ok()) return Text();
  const std::chrono::weekday weekday{std::chrono::sys_days(date)};
  return GbkFromUtf8(kNames[weekday.c_encoding()]);
}

void ShowTravelWeekday() {
  const TravelDate date = TravelDateDigits();
  const int month = std::atoi(date.month.c_str()), day = std::atoi(date.day.c_str());
  const Text weekday =
      month == 0 || day == 0 ? Text() : WeekdayName(LocalDate{TravelYear(date), month, day});
  SetControlCaption(kMainWindow, 星期标签, weekday);
}
