// Today's date: the system's local clock, unless a test has put a source of its own in.
#include "platform/local_clock.h"

#include <utility>

#include "platform/common/system_clock.h"

namespace {

std::function<LocalDate()>& DateSource() {
  static std::function<LocalDate()> source;
  return source;
}

}  // namespace

LocalDate TodayLocalDate() {
  if (DateSource()) return DateSource()();
  return SystemLocalDate();
}

void SetLocalDateSourceForTesting(std::function<LocalDate()> source) {
  DateSource() = std::move(source);
}
