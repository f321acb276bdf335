// Today's date from the system's local time.
#include <windows.h>

#include "platform/common/system_clock.h"

LocalDate SystemLocalDate() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return LocalDate{now.wYear, now.wMonth, now.wDay};
}
