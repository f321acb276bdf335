// The search for the first of a few bytes: every position of a sixteen-byte block and the
// bytes after the last whole block, bytes that a set does not hold (the zero byte and high
// bytes among them), a start inside the run, and sets of one to six bytes.
#include "platform/byte_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

ScanBytes SetOf(const std::string& bytes) {
  ScanBytes set;
  for (char byte : bytes) AddScanByte(set, static_cast<unsigned char>(byte));
  return set;
}

std::size_t Find(const std::string& text, std::size_t from, const std::string& bytes) {
  return FindScanByte(reinterpret_cast<const unsigned char*>(text.data()), from, text.size(),
                      SetOf(bytes));
}

TEST(FindScanByte, Cases) {
  const std::string filler(40, 'a');
  struct Case {
    const char* name;
    std::string text;
    std::size_t from;
    std::string bytes;
    std::size_t expected;
  };
  const Case cases[] = {
      {"empty text", "", 0, ",", 0},
      {"no byte of the set", filler, 0, ",/p<\"", 40},
      {"an empty set finds nothing, not even a zero byte", std::string(20, '\0'), 0, "", 20},
      {"the zero byte is found only when looked for", std::string("ab\0c,", 5), 0, ",", 4},
      {"a looked-for zero byte", std::string("ab\0c,", 5), 0, std::string("\0", 1), 2},
      {"first byte of the text", ",aaa", 0, ",", 0},
      {"last byte of the first block", filler.substr(0, 15) + "," + filler, 0, ",", 15},
      {"first byte of the second block", filler.substr(0, 16) + "," + filler, 0, ",", 16},
      {"after the last whole block", filler.substr(0, 35) + "p", 0, ",p", 35},
      {"the earliest of several", filler.substr(0, 20) + "<x/" + filler, 0, "/<", 20},
      {"the last byte of six", filler.substr(0, 9) + "\"" + filler, 0, "/p<,\xB1\"", 9},
      {"a high byte", filler.substr(0, 17) + "\xB1\xBE" + filler, 0, "\xBE\xB1", 17},
      {"a high byte not in the set", filler.substr(0, 17) + "\xB1\xBE" + filler, 0, "\xBE", 18},
      {"bytes before the start are passed over", ",," + filler + ",", 2, ",", 42},
      {"a start inside a block", filler.substr(0, 5) + ",," + filler, 6, ",", 6},
      {"a start at the end", filler, 40, "a", 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Find(c.text, c.from, c.bytes), c.expected);
  }
}

// Every position of the byte in runs of every length up to three blocks, from every start.
TEST(FindScanByte, EveryPositionAndStart) {
  for (std::size_t length = 1; length <= 48; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      std::string text(length, 'x');
      text[at] = ',';
      for (std::size_t from = 0; from <= length; ++from) {
        const std::size_t expected = from <= at ? at : length;
        ASSERT_EQ(Find(text, from, ",p"), expected)
            << "length " << length << ", comma at " << at << ", from " << from;
      }
    }
  }
}

}  // namespace
