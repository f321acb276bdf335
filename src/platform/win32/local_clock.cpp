// Today's date from the system's local time.
#include "platform/local_clock.h"

#include <windows.h>

#include <utility>

namespace {

std::function<LocalDate()>& DateSource() {
  static std::function<LocalDate()> source;
  return source;
}

}  // namespace

LocalDate TodayLocalDate() {
  if (DateSource()) return DateSource()();
  SYSTEMTIME now;
  GetLocalTime(&now);
  return LocalDate{now.wYear, now.wMonth, now.wDay};
}

void SetLocalDateSourceForTesting(std::function<LocalDate()> source) {
  DateSource() = std::move(source);
}
