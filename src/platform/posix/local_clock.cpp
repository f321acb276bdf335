#include "platform/local_clock.h"

#include <ctime>
#include <utility>

namespace {

std::function<LocalDate()>& DateSource() {
  static std::function<LocalDate()> source;
  return source;
}

}  // namespace

LocalDate TodayLocalDate() {
  if (DateSource()) return DateSource()();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return LocalDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void SetLocalDateSourceForTesting(std::function<LocalDate()> source) {
  DateSource() = std::move(source);
}
