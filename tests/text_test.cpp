// The text operations over GBK bytes: searching by characters, splitting, trimming,
// case mapping and reading numbers.
#include "platform/text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Bytes of a few GBK characters used below. 0x81 0x61 is a double-byte character
// whose second byte is the ASCII letter a.
const Text kNi = "\xC4\xE3";         // 你
const Text kHao = "\xBA\xC3";        // 好
const Text kLeadA = "\x81\x61";      // a character whose trail byte reads as 'a'
const Text kWideSpace = "\xA1\xA1";  // full-width space
const Text kFollowsA1 = "\xB0\xA1";  // a character whose trail byte is A1

struct FindCase {
  const char* name;
  Text text;
  Text marker;
  int from;
  int expected;
};

void PrintTo(const FindCase& c, std::ostream* os) {
  *os << c.name;
}

class TextFindTest : public testing::TestWithParam<FindCase> {};

TEST_P(TextFindTest, FindsTheFirstMatchAtACharacterStart) {
  const FindCase& c = GetParam();
  EXPECT_EQ(TextFind(c.text, c.marker, c.from), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextFindTest,
    testing::Values(
        FindCase{"plain", "abcabc", "bc", 1, 2}, FindCase{"from_inside", "abcabc", "bc", 3, 5},
        FindCase{"from_at_match", "abcabc", "bc", 5, 5}, FindCase{"absent", "abcabc", "x", 1, -1},
        FindCase{"from_below_one", "abc", "a", -7, 1}, FindCase{"from_zero", "abc", "a", 0, 1},
        FindCase{"from_last_byte", "abc", "c", 3, 3}, FindCase{"from_past_end", "abc", "c", 4, -1},
        FindCase{"marker_longer_than_rest", "abc", "bcd", 1, -1},
        FindCase{"marker_is_whole_text", "abc", "abc", 1, 1},
        FindCase{"empty_marker", "abc", "", 1, 1},
        FindCase{"empty_marker_any_start", "abc", "", 3, 1},
        FindCase{"empty_marker_past_end", "abc", "", 4, -1},
        FindCase{"empty_text_empty_marker", "", "", 1, -1}, FindCase{"empty_text", "", "a", 1, -1},
        // The trail byte of 0x81 0x61 is 'a': the search steps over it.
        FindCase{"trail_byte_not_matched", kLeadA + "a", "a", 1, 3},
        FindCase{"across_boundary", kNi + kHao, "\xE3\xBA", 1, -1},
        FindCase{"double_byte_marker", "x" + kNi + kHao, kHao, 1, 4},
        FindCase{"double_byte_marker_from_its_start", "x" + kNi + kHao, kHao, 4, 4},
        // Starting on a second byte: the walk begins there and does not re-align.
        FindCase{"start_on_trail_byte", kLeadA + "a", "a", 2, 2},
        FindCase{"start_on_trail_byte_shifts_walk", "\xC4\xE3\xBA\xC3", "\xE3\xBA", 2, 2},
        FindCase{"lead_byte_at_end", "ab\xB1", "\xB1", 1, 3},
        // Runs of bytes of 0x80 and above: odd and even runs before the candidate.
        FindCase{"after_odd_high_run",
                 "\xB1\xB1\xB1"
                 "a",
                 "a", 1, -1},
        FindCase{"after_even_high_run",
                 "\xB1\xB1"
                 "a",
                 "a", 1, 3},
        FindCase{"high_marker_in_high_run", "\xB1\xB1\xB1\xB1", "\xB1\xB1", 2, 2},
        FindCase{"zero_bytes_inside", Text("a\0b", 3), "b", 1, 3}),
    [](const testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

TEST(TextFindNoCase, ComparesAsciiLettersOnly) {
  struct Case {
    Text text, marker;
    int from, expected;
  } cases[] = {
      {"Set-Cookie: a", "set-cookie: ", 1, 1},
      {"xxSET-COOKIE: a", "Set-Cookie: ", 1, 3},
      {"HOST: a", "Host: ", 2, -1},
      {kLeadA + "A", "a", 1, 3},        // the trail byte 0x61 is stepped over
      {"\x81\x41", "\x81\x61", 1, -1},  // bytes of double-byte characters compare exactly
      {"abc", "", 2, 1},
      {"abc", "C", 4, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TextFindNoCase(c.text, c.marker, c.from), c.expected) << c.text << " / " << c.marker;
}

// A byte-by-byte walk over the characters, as the operations are defined.
int ReferenceFind(const Text& text, const Text& marker, int from) {
  if (from < 1) from = 1;
  if (from > static_cast<int>(text.size())) return -1;
  if (marker.empty()) return 1;
  for (std::size_t i = from - 1; i < text.size();
       i += static_cast<unsigned char>(text[i]) >= 0x80 ? 2 : 1) {
    if (text.compare(i, marker.size(), marker) == 0 && i + marker.size() <= text.size())
      return static_cast<int>(i + 1);
  }
  return -1;
}

Text ReferenceTrim(const Text& text) {
  std::vector<Text> characters;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = static_cast<unsigned char>(text[i]) >= 0x80 ? 2 : 1;
    characters.push_back(text.substr(i, length));
    i += length;
  }
  auto isSpace = [](const Text& c) { return c == " " || c == "\xA1\xA1"; };
  std::size_t first = 0, last = characters.size();
  while (first < last && isSpace(characters[first])) ++first;
  while (last > first && isSpace(characters[last - 1])) --last;
  Text out;
  for (std::size_t i = first; i < last; ++i) out += characters[i];
  return out;
}

TEST(TextWalk, FindAndTrimAgreeWithAByteWalkOnRandomTexts) {
  // A small alphabet so that markers, runs of high bytes and spaces meet often.
  const char alphabet[] = {'a', 'b', ' ', '\xA1', '\xB1', 'A'};
  std::mt19937 random(42);
  auto randomText = [&](int maxLength) {
    Text text;
    for (int n = static_cast<int>(random() % (maxLength + 1)); n > 0; --n)
      text += alphabet[random() % sizeof alphabet];
    return text;
  };
  for (int round = 0; round < 20000; ++round) {
    const Text text = randomText(14), marker = randomText(3);
    const int from = static_cast<int>(random() % 17) - 1;
    ASSERT_EQ(TextFind(text, marker, from), ReferenceFind(text, marker, from))
        << testing::PrintToString(text) << " " << testing::PrintToString(marker) << " " << from;
    ASSERT_EQ(TextTrim(text), ReferenceTrim(text)) << testing::PrintToString(text);
  }
}

TEST(TextSplit, OnePieceBeforeEverySeparatorAndANonEmptyRest) {
  struct Case {
    Text text, separator;
    std::vector<Text> pieces;
  } cases[] = {
      {"a,b,c", ",", {"a", "b", "c"}},
      {"a,,b,", ",", {"a", "", "b"}},
      {",", ",", {""}},
      {",,", ",", {"", ""}},
      {"abc", ",", {"abc"}},
      {"", ",", {}},
      {"abc", "", {"abc"}},
      {"", "", {}},
      {"a||b||", "||", {"a", "b"}},
      {"a|||b", "||", {"a", "|b"}},
      // 0x81 0x2C is stepped over as one character, so its comma separates nothing.
      {"\x81,x,y", ",", {"\x81,x", "y"}},
      {kNi + "," + kHao, ",", {kNi, kHao}},
      {"x" + kNi + kHao, "\xE3\xBA", {"x" + kNi + kHao}},
  };
  for (const Case& c : cases) EXPECT_EQ(TextSplit(c.text, c.separator), c.pieces) << c.text;
}

TEST(TextReplaceAll, ReplacesLeftToRightWithoutRescanning) {
  struct Case {
    Text text, from, to, expected;
  } cases[] = {
      {"a-b-c", "-", "+", "a+b+c"},
      {"aaa", "aa", "a", "aa"},
      {"abab", "ab", "abab", "abababab"},
      {"abc", "", "x", "abc"},
      {"", "a", "x", ""},
      {"abc", "abc", "", ""},
      {kLeadA + "a", "a", "b", kLeadA + "b"},
      {kNi + kHao + kNi, kNi, "x", "x" + kHao + "x"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextReplaceAll(c.text, c.from, c.to), c.expected);
}

TEST(TextSpaces, TrimAndBlankTreatBothSpaces) {
  struct Case {
    Text text, trimmed;
    bool blank;
  } cases[] = {
      {"", "", true},
      {"   ", "", true},
      {kWideSpace + " " + kWideSpace, "", true},
      {" a b ", "a b", false},
      {kWideSpace + kNi + kWideSpace + kHao + " " + kWideSpace, kNi + kWideSpace + kHao, false},
      {"\tx\t", "\tx\t", false},
      // B0 A1 is one character and the last A1 a lone lead byte: there is no
      // full-width space at the end, although the last two bytes are A1 A1.
      {"x" + kFollowsA1 + "\xA1", "x" + kFollowsA1 + "\xA1", false},
      {" " + kFollowsA1 + kWideSpace, kFollowsA1, false},
      {"\xA1", "\xA1", false},
      {"x\xB1 ", "x\xB1 ", false},  // the space is the second byte of B1 20
      {"\xB1\xA1\xA1\xA1", "\xB1\xA1", false},
      {kWideSpace + kWideSpace + " ", "", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextTrim(c.text), c.trimmed) << c.text;
    EXPECT_EQ(TextIsBlank(c.text), c.blank) << c.text;
  }
}

TEST(TextCase, MapsAsciiLettersAndLeavesDoubleByteCharactersAlone) {
  struct Case {
    Text text, upper, lower;
  } cases[] = {
      {"Host: Example.COM", "HOST: EXAMPLE.COM", "host: example.com"},
      {"", "", ""},
      {"a" + kLeadA + "b", "A" + kLeadA + "B", "a" + kLeadA + "b"},
      {"\x81\x41Z", "\x81\x41Z", "\x81\x41z"},
      {"x\xB1", "X\xB1", "x\xB1"},
      {"09[@`{", "09[@`{", "09[@`{"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextUpper(c.text), c.upper);
    EXPECT_EQ(TextLower(c.text), c.lower);
  }
}

TEST(TextToNumber, ReadsTheNumberAtTheFrontLikeAPortReader) {
  struct Case {
    Text text;
    double value;
  } cases[] = {
      {"8080", 8080}, {" 81", 81}, {"", 0},          {"abc", 0},       {"12ab", 12}, {"-5", -5},
      {"3.9", 3.9},   {"+7", 7},   {"  443/x", 443}, {"1.2.3", 1.2},   {".5", 0.5},  {"-", 0},
      {".", 0},       {"7 8", 7},  {"65535", 65535}, {"99999", 99999}, {"0080", 80},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(TextToNumber(c.text), c.value) << c.text;
  EXPECT_EQ(static_cast<int>(TextToNumber("3.9")), 3);  // callers truncate toward zero
}

TEST(GbkLiteral, ConvertsUtf8SourceTextToGbk) {
  EXPECT_EQ("北京"_gbk, "\xB1\xB1\xBE\xA9");
  EXPECT_EQ("中"_gbk, "\xD6\xD0");
  EXPECT_EQ("　"_gbk, kWideSpace);
  EXPECT_EQ("T1 a"_gbk, "T1 a");
  EXPECT_EQ(""_gbk, "");
  EXPECT_EQ("€"_gbk, "\x80");
  EXPECT_EQ("😀x"_gbk, "?x");  // no GBK form: one "?" per character
  // The same literal again (served from the cache) and the plain conversion agree.
  for (int i = 0; i < 2; ++i) EXPECT_EQ("你好"_gbk, kNi + kHao);
  EXPECT_EQ(GbkFromUtf8("你好"), kNi + kHao);
  EXPECT_EQ(GbkFromUtf8("\xE4\xB8"), "?");  // incomplete UTF-8
}

}  // namespace
