/*
 * Compares month, then day, with today; the strict comparisons keep today in this year.
 */
#include "net/travel_day.h"

int TravelYearOf(int month, int day, const LocalDate& today) {
  if (month == 0 || day == 0) return today.year;
  const bool passed = month < today.month || (month == today.month && day < today.day);
  return passed ? today.year + 1 : today.year;
}
