// Marker extraction and form-value encoding of the service's texts, with the two
// conversions behind the encoding. The encoding is checked against a reference built
// here from the platform's own GBK converter (tests/support/gbk_reference.h), over every
// double-byte GBK code and over random texts.
#include "net/service_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "net/reply_text.h"
#include "support/gbk_reference.h"

namespace {

using std::nullopt;

struct BetweenCase {
  const char* name;
  Text text;
  std::int32_t searchFrom;
  std::optional<Text> startMarker;
  std::optional<std::int32_t> startOffset;
  std::optional<Text> endMarker;
  std::optional<std::int32_t> endOffset;
  Text expected;
};

void PrintTo(const BetweenCase& c, std::ostream* os) {
  *os << c.name;
}

class TextBetweenTest : public testing::TestWithParam<BetweenCase> {};

TEST_P(TextBetweenTest, CutsThePieceBetweenTheMarkers) {
  const BetweenCase& c = GetParam();
  EXPECT_EQ(
      TextBetween(c.text, c.searchFrom, c.startMarker, c.startOffset, c.endMarker, c.endOffset),
      c.expected);
}

const Text kOpenParen = "\xA3\xA8";  // full-width "("
const Text kNiHao = "\xC4\xE3\xBA\xC3";

INSTANTIATE_TEST_SUITE_P(
    Cases, TextBetweenTest,
    testing::Values(
        BetweenCase{"after_start_marker", "ab<x>cd</x>ef", 1, "<x>", 3, "</x>", 0, "cd"},
        BetweenCase{"start_marker_kept", "ab<x>cd</x>ef", 1, "<x>", 0, "</x>", 0, "<x>cd"},
        BetweenCase{"end_offset_keeps_end_marker", "ab<x>cd</x>ef", 1, "<x>", 3, "</x>", 4,
                    "cd</x>"},
        BetweenCase{"no_start_end_absent", "G101 abc", 1, nullopt, nullopt, kOpenParen, 0, ""},
        BetweenCase{"no_start_end_at_front", kOpenParen + "abc", 1, nullopt, nullopt, kOpenParen, 0,
                    ""},
        BetweenCase{"no_start_end_found", "G101" + kOpenParen + "x", 1, nullopt, nullopt,
                    kOpenParen, 0, "G101"},
        BetweenCase{"neither_marker", "whole text", 5, nullopt, nullopt, nullopt, nullopt,
                    "whole text"},
        BetweenCase{"start_missing_end_present", "ab</x>", 1, "<x>", 3, "</x>", 0, ""},
        BetweenCase{"end_missing", "ab<x>cd", 1, "<x>", 3, "</x>", 0, ""},
        // The end marker is searched from the computed start, here inside the start
        // marker.
        BetweenCase{"end_inside_start_marker", "..<tag-head|tag-tail>rest", 1,
                    "<tag-head|tag-tail>", 5, "|", 0, "head"},
        BetweenCase{"end_found_from_start", "<ab>ab>c", 1, "<ab>", 1, ">", 0, "ab"},
        BetweenCase{"search_from_skips_first", "<x>1<x>2", 2, "<x>", 3, nullopt, nullopt, "2"},
        BetweenCase{"search_from_below_one", "<x>1", -5, "<x>", 3, nullopt, nullopt, "1"},
        BetweenCase{"search_from_past_end", "<x>1", 9, "<x>", 3, nullopt, nullopt, ""},
        BetweenCase{"search_from_ignored_without_start", "abc", 99, nullopt, nullopt, "c", 0, "ab"},
        // A marker counts only with its offset.
        BetweenCase{"start_marker_without_offset", "ab<x>cd", 1, "<x>", nullopt, nullopt, nullopt,
                    "ab<x>cd"},
        BetweenCase{"start_offset_without_marker", "ab<x>cd", 1, nullopt, 3, nullopt, nullopt,
                    "ab<x>cd"},
        BetweenCase{"end_marker_without_offset", "ab<x>cd", 1, nullopt, nullopt, "<x>", nullopt,
                    "ab<x>cd"},
        // Given as the empty text, a marker is found at position 1.
        BetweenCase{"empty_start_marker", "abcdef", 4, "", 2, nullopt, nullopt, "cdef"},
        BetweenCase{"empty_end_marker", "abcdef", 1, nullopt, nullopt, "", 3, "abc"},
        // Offsets that run past either end.
        BetweenCase{"start_offset_past_end", "ab<x>", 1, "<x>", 30, nullopt, nullopt, ""},
        BetweenCase{"start_just_past_end", "ab<x>", 1, "<x>", 3, nullopt, nullopt, ""},
        BetweenCase{"end_offset_past_end", "a<x>bc", 1, "<x>", 3, "b", 40, "bc"},
        BetweenCase{"end_before_start", "a<x>bc", 1, "<x>", 3, "c", -2, ""},
        BetweenCase{"negative_start_offset", "abcdef", 1, "d", -2, nullopt, nullopt, "bcdef"},
        BetweenCase{"start_before_text", "abcdef", 1, "b", -5, "e", 0, "abcd"},
        // Markers match only at character starts; the cut itself is by bytes.
        BetweenCase{"marker_across_boundary", kNiHao + "<x>", 1, "\xE3\xBA", 0, nullopt, nullopt,
                    ""},
        BetweenCase{"end_marker_across_boundary", "<x>" + kNiHao + "a", 1, "<x>", 3, "\xE3\xBA", 0,
                    ""},
        BetweenCase{"cut_inside_character", "x" + kNiHao, 1, "x", 2, nullopt, nullopt,
                    "\xE3\xBA\xC3"},
        BetweenCase{"empty_text", "", 1, nullopt, nullopt, nullopt, nullopt, ""}),
    [](const testing::TestParamInfo<BetweenCase>& info) { return std::string(info.param.name); });

// The escape set written out as the service's documentation lists it.
const std::string kEscapeSet = std::string("`~!@#$%^&*()-_=+[{]};:'\\|,<.>/?") + "\"\t\n\r";

std::string Escapes(const std::string& bytes) {
  std::string out;
  char buffer[4];
  for (unsigned char byte : bytes) {
    std::snprintf(buffer, sizeof buffer, "%%%02X", byte);
    out += buffer;
  }
  return out;
}

TEST(UrlEncodeUtf8, EncodesFormValues) {
  // A user-defined GBK code: "?" on Linux, a private-use character on Windows (see
  // codepage_test.cpp, CodesWithoutACharacterDifferBetweenTheBuilds).
#ifdef _WIN32
  const Text userDefinedCode = "%EE%80%80";  // U+E000
#else
  const Text userDefinedCode = "%3F";
#endif
  struct Case {
    Text text, expected;
  } cases[] = {
      {"", ""},
      {"T1", "T1"},
      {"a b", "a b"},
      {"a&b=c", "a%26b%3Dc"},
      {"-_.~", "%2D%5F%2E%7E"},
      {"\xB1\xB1\xBE\xA9", "%E5%8C%97%E4%BA%AC"},  // 北京
      {"\xC9\xCF\xBA\xA3", "%E4%B8%8A%E6%B5%B7"},  // 上海
      {"a\tb", "a%09b"},
      {"\n\r", "%0A%0D"},
      {"\x01\x7F\x1F", "\x01\x7F\x1F"},
      {"%", "%25"},
      {"\x80", "%E2%82%AC"},          // the euro sign, a single-byte character
      {"a\xB1", "a%3F"},              // a lead byte at the end, converted on its own
      {"\x81 x", "%3F%20x"},          // a lead byte and a byte that cannot follow it
      {"\xA1\xA1", "%E3%80%80"},      // the full-width space
      {"\xAA\xA1", userDefinedCode},  // a code without a character
      {Text("a\0b", 3), "a"},         // a text ends at its first zero byte
  };
  for (const Case& c : cases) EXPECT_EQ(UrlEncodeUtf8(c.text), c.expected) << c.text;
}

TEST(UrlEncodeUtf8, EscapesExactlyTheThirtyFiveCharacters) {
  ASSERT_EQ(kEscapeSet.size(), 35u);
  int escaped = 0;
  for (int byte = 1; byte < 0x80; ++byte) {
    const Text one(1, static_cast<char>(byte));
    const bool inSet = kEscapeSet.find(static_cast<char>(byte)) != std::string::npos;
    EXPECT_EQ(UrlEncodeUtf8(one), inSet ? Escapes(one) : one) << byte;
    escaped += inSet;
  }
  EXPECT_EQ(escaped, 35);
}

TEST(LocalConversions, WideAndUtf8WithTheirTerminator) {
  struct Case {
    Text text;
    ByteSet wide, utf8;
  } cases[] = {
      {"", {0, 0}, {0}},
      {"a", {0x61, 0, 0, 0}, {0x61, 0}},
      {"\xB1\xB1\xBE\xA9", {0x17, 0x53, 0xAC, 0x4E, 0, 0}, {0xE5, 0x8C, 0x97, 0xE4, 0xBA, 0xAC, 0}},
      {"\xB1", {0x3F, 0, 0, 0}, {0x3F, 0}},
      // The UTF-8 result is kept up to its first zero byte.
      {Text("a\0b", 3), {0x61, 0, 0, 0, 0x62, 0, 0, 0}, {0x61, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LocalToWide(c.text), c.wide) << c.text;
    EXPECT_EQ(LocalToUtf8(c.text), c.utf8) << c.text;
  }
}

class GbkReference : public testing::Test {
 protected:
  // The UTF-8 of one character as the program's text sees it: a byte of 0x80 or
  // above and the byte after it (or alone at the end). A pair that is not a GBK
  // code is a bad lead byte ("?") followed by the second byte read on its own.
  std::string CharacterUtf8(const std::string& character) {
    if (auto utf8 = ReferenceGbkToUtf8(character)) return *utf8;
    if (character.size() == 2) {
      unsigned char trail = static_cast<unsigned char>(character[1]);
      bool validTrail = trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
      unsigned char lead = static_cast<unsigned char>(character[0]);
      bool validLead = lead >= 0x81 && lead <= 0xFE;
      if (!(validLead && validTrail)) {
        return CharacterUtf8(character.substr(0, 1)) + CharacterUtf8(character.substr(1));
      }
    }
    return "?";
  }

  std::string ReferenceEncode(const std::string& whole) {
    const std::string text = whole.substr(0, whole.find('\0'));
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
      unsigned char byte = static_cast<unsigned char>(text[i]);
      if (byte < 0x80) {
        out += kEscapeSet.find(text[i]) != std::string::npos ? Escapes(text.substr(i, 1))
                                                             : text.substr(i, 1);
        ++i;
        continue;
      }
      const std::string character = text.substr(i, 2);
      std::string utf8 = CharacterUtf8(character);
      out += Escapes(utf8.substr(0, utf8.find('\0')));
      i += 2;
    }
    return out;
  }
};

TEST_F(GbkReference, EveryDoubleByteCharacterRoundTripsAndEncodesAsItsUtf8) {
  int mapped = 0, unmapped = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const Text gbk = {static_cast<char>(lead), static_cast<char>(trail)};
      const std::optional<std::string> utf8 = ReferenceGbkToUtf8(gbk);
      if (!utf8) {
        ++unmapped;
        EXPECT_EQ(UrlEncodeUtf8(gbk), "%3F") << std::hex << lead << ' ' << trail;
        continue;
      }
      ++mapped;
      const ByteSet local = LocalToUtf8(gbk);
      ASSERT_EQ(Text(local.begin(), local.end()), *utf8 + '\0') << std::hex << lead << trail;
      EXPECT_EQ(Utf8ToGbk(ByteSet(utf8->begin(), utf8->end())), gbk) << std::hex << lead << trail;
      EXPECT_EQ(UrlEncodeUtf8(gbk), Escapes(*utf8)) << std::hex << lead << trail;
    }
  }
  RecordProperty("unmapped", unmapped);
  std::printf("double-byte GBK codes: %d mapped, %d without a mapping (skipped)\n", mapped,
              unmapped);
  EXPECT_EQ(mapped + unmapped, 126 * 190);
}

TEST_F(GbkReference, RandomTextsEncodeLikeTheReference) {
  std::mt19937 random(20101);
  std::uniform_int_distribution<int> kind(0, 9), ascii(1, 0x7F), high(0x80, 0xFF), lead(0x81, 0xFE),
      trail(0x40, 0xFE), length(0, 24);
  for (int round = 0; round < 3000; ++round) {
    Text text;
    for (int n = length(random); n > 0; --n) {
      int k = kind(random);
      if (k < 4) {
        text += static_cast<char>(ascii(random));
      } else if (k < 8) {
        text += static_cast<char>(lead(random));
        text += static_cast<char>(trail(random));
      } else if (k < 9) {
        text += static_cast<char>(high(random));  // stray byte
      } else {
        text += ' ';
      }
    }
    ASSERT_EQ(UrlEncodeUtf8(text), ReferenceEncode(text)) << Escapes(text);
  }
}

}  // namespace
