/*
 * Turns the system clock's time since its epoch into decimal text.
 */
#include "lookup/js_timestamp.h"

#include <chrono>
#include <string>

Text TimestampText(std::optional<std::int64_t> milliseconds) {
  // Testing has_value() first keeps the dereference valid when there is no value.
  if (!milliseconds.has_value() || *milliseconds < 0) return "0";
  return std::to_string(*milliseconds);
}

Text JsTimestamp() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return TimestampText(std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count());
}
