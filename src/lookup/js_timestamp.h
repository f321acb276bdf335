// The seed that keeps a station-name request from being answered out of a cache.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/text.h"

// The current time as milliseconds since 1970-01-01 00:00 UTC, in plain decimal
// digits, read from the system clock on every call; "0" when no usable value can be
// had from the clock.
Text JsTimestamp();

// `milliseconds` as JsTimestamp writes it: plain decimal digits, or "0" when no
// value was had or the value lies before 1970.
Text TimestampText(std::optional<std::int64_t> milliseconds);
