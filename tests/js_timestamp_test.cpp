// The cache-busting seed: milliseconds since 1970 from the system clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "lookup/js_timestamp.h"

namespace {

// Checks the seed text against the clock it is read from by taking one reading before the call and
// one after, and checks the formatting separately with fixed values. The second test hands
// TimestampText its milliseconds directly, so absent, negative and very large values need no
// change to the clock.
std::int64_t NowMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

TEST(JsTimestamp, IsTheSystemClockInMillisecondsAsPlainDigits) {
  const std::int64_t before = NowMilliseconds();
  const Text seed = JsTimestamp();
  const std::int64_t after = NowMilliseconds();

  // These checks precede stoll because it would accept a sign or stop quietly at a trailing
  // letter.
  ASSERT_FALSE(seed.empty());
  EXPECT_EQ(seed.find_first_not_of("0123456789"), Text::npos) << seed;
  EXPECT_NE(seed[0], '0') << seed;
  const std::int64_t value = std::stoll(seed);
  EXPECT_LE(before, value);
  EXPECT_GE(after, value);
}

TEST(TimestampText, Values) {
  struct Case {
    std::optional<std::int64_t> milliseconds;
    const char* text;
  };
  const Case cases[] = {
      {std::nullopt, "0"},
      {0, "0"},
      {7, "7"},
      {-1, "0"},
      {1265000000000, "1265000000000"},    // February 2010
      {9999999999999, "9999999999999"},    // the last 13-digit value
      {10000000000000, "10000000000000"},  // past 2286: still plain digits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TimestampText(c.milliseconds), c.text);
  }
}

}  // namespace
