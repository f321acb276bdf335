// Code-page conversion: size queries and terminators, replacement of invalid input,
// and the GBK tables checked against the platform's own converter (iconv's CP936 on
// Linux, code page 936 on Windows) character by character.
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/gbk_reference.h"

namespace {

std::u16string ToWide(CodePage codePage, const std::string& bytes) {
  int count = static_cast<int>(bytes.size());
  int units = CodePageToWide(codePage, bytes.data(), count, nullptr, 0);
  std::u16string wide(static_cast<std::size_t>(units), u'\0');
  if (units > 0) {
    EXPECT_EQ(CodePageToWide(codePage, bytes.data(), count, wide.data(), units), units);
  }
  return wide;
}

std::string FromWide(CodePage codePage, const std::u16string& wide) {
  int count = static_cast<int>(wide.size());
  int bytes = WideToCodePage(codePage, wide.data(), count, nullptr, 0);
  std::string out(static_cast<std::size_t>(bytes), '\0');
  if (bytes > 0) {
    EXPECT_EQ(WideToCodePage(codePage, wide.data(), count, out.data(), bytes), bytes);
  }
  return out;
}

TEST(CodePageCalls, SizeQueriesTerminatorsAndShortBuffers) {
  char16_t wide[8] = {};
  char narrow[8] = {};
  // -1: the input ends at its zero, which is converted and counted.
  EXPECT_EQ(CodePageToWide(kCodePageUtf8, "ab", -1, nullptr, 0), 3);
  EXPECT_EQ(CodePageToWide(kCodePageUtf8, "ab", -1, wide, 8), 3);
  EXPECT_EQ(wide[2], u'\0');
  EXPECT_EQ(CodePageToWide(kCodePageAnsi, "\xD6\xD0", -1, nullptr, 0), 2);
  EXPECT_EQ(WideToCodePage(kCodePageAnsi, u"\x4E2D", -1, nullptr, 0), 3);
  EXPECT_EQ(WideToCodePage(kCodePageUtf8, u"\x4E2D", -1, narrow, 8), 4);
  EXPECT_EQ(std::string(narrow, 4), std::string("\xE4\xB8\xAD\0", 4));
  // A count stops before any zero; a zero inside the count is converted.
  EXPECT_EQ(CodePageToWide(kCodePageUtf8, "a\0b", 3, nullptr, 0), 3);
  // Capacity 0 is a size query, too small a capacity gives 0.
  EXPECT_EQ(CodePageToWide(kCodePageUtf8, "abc", 3, wide, 0), 3);
  EXPECT_EQ(CodePageToWide(kCodePageUtf8, "abc", 3, wide, 2), 0);
  EXPECT_EQ(WideToCodePage(kCodePageAnsi, u"\x4E2D\x4E2D", 2, narrow, 3), 0);
  // Nothing to convert.
  EXPECT_EQ(CodePageToWide(kCodePageUtf8, "abc", 0, nullptr, 0), 0);
  EXPECT_EQ(WideToCodePage(kCodePageUtf8, u"abc", 0, nullptr, 0), 0);
  EXPECT_EQ(CodePageToWide(kCodePageUtf8, nullptr, 3, nullptr, 0), 0);
}

TEST(Utf8Decoding, OneReplacementPerMaximalInvalidSubpart) {
  struct Case {
    const char* name;
    std::string utf8;
    std::u16string wide;
  } cases[] = {
      {"ascii", "Az09", u"Az09"},
      {"two_three_four_bytes", "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", u"\u00E9\u4E2D\U0001F600"},
      {"bom_kept", "\xEF\xBB\xBFx", u"\uFEFFx"},
      // The example of the Unicode standard for maximal subparts.
      {"standard_example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       u"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"},
      {"lone_continuation", "\x80", u"\uFFFD"},
      {"overlong_two", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"overlong_three", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"surrogate_encoded", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"above_max", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"f5_lead", "\xF5\x80", u"\uFFFD\uFFFD"},
      {"truncated_three_at_end", "a\xE4\xB8", u"a\uFFFD"},
      {"truncated_four_then_ascii", "\xF0\x9F\x98z", u"\uFFFDz"},
      {"lead_then_lead", "\xE4\xE4\xB8\xAD", u"\uFFFD\u4E2D"},
      {"ff", "\xFF", u"\uFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToWide(kCodePageUtf8, c.utf8), c.wide) << c.name;
}

TEST(Utf8Encoding, SurrogatePairsAndLoneSurrogates) {
  struct Case {
    const char* name;
    std::u16string wide;
    std::string utf8;
  } cases[] = {
      {"bmp", u"a\u00E9\u4E2D", "a\xC3\xA9\xE4\xB8\xAD"},
      {"pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
      {"lone_high", std::u16string(1, char16_t(0xD83D)) + u"a",
       "\xEF\xBF\xBD"
       "a"},
      {"lone_low", std::u16string(1, char16_t(0xDE00)), "\xEF\xBF\xBD"},
      {"reversed_pair", std::u16string{char16_t(0xDE00), char16_t(0xD83D)},
       "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"high_at_end", u"x" + std::u16string(1, char16_t(0xD800)), "x\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(FromWide(kCodePageUtf8, c.wide), c.utf8) << c.name;
}

TEST(GbkConversion, BadSequencesAndCharactersWithoutAForm) {
  // The byte FF read on its own (see CodesWithoutACharacterDifferBetweenTheBuilds).
#ifdef _WIN32
  const std::u16string kByteFF = u"\uF8F5";
#else
  const std::u16string kByteFF = u"?";
#endif
  struct ToWideCase {
    const char* name;
    std::string gbk;
    std::u16string wide;
  } toWide[] = {
      {"ascii", "abc", u"abc"},
      {"chinese", "\xB1\xB1\xBE\xA9", u"\u5317\u4EAC"},
      {"euro_single_byte", "\x80", u"\u20AC"},
      {"lead_at_end", "a\xB1", u"a?"},
      {"lead_then_space", "\xB1 x", u"? x"},
      {"lead_then_7f", "\x81\x7F", u"?\x7F"},
      {"lead_then_ff", "\x81\xFF", u"?" + kByteFF},
      {"trail_is_letter", "\x81\x61", u"\u4E64"},
  };
  for (const ToWideCase& c : toWide) EXPECT_EQ(ToWide(kCodePageAnsi, c.gbk), c.wide) << c.name;

  struct ToGbkCase {
    const char* name;
    std::u16string wide;
    std::string gbk;
  } toGbk[] = {
      {"chinese", u"\u5317\u4EAC", "\xB1\xB1\xBE\xA9"},
      {"euro", u"\u20AC", "\x80"},
      {"thai_unmapped", u"\u0E01x", "?x"},
      {"bom", u"\uFEFFa", "?a"},
      {"replacement_char", u"\uFFFD", "?"},
      {"non_bmp_is_one_question_mark", u"\U0001F600", "?"},
      {"lone_surrogates", std::u16string{char16_t(0xDC00), u'a', char16_t(0xD800)}, "?a?"},
      {"ideographic_space", u"\u3000", "\xA1\xA1"},
  };
  for (const ToGbkCase& c : toGbk) EXPECT_EQ(FromWide(kCodePageAnsi, c.wide), c.gbk) << c.name;
}

TEST(GbkConversion, EveryDoubleByteCodeAgreesWithThePlatformAndRoundTrips) {
  int mapped = 0, unmapped = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const std::string gbk = {static_cast<char>(lead), static_cast<char>(trail)};
      const std::u16string expected = ReferenceGbkToWide(gbk).value_or(u"");
      const std::u16string wide = ToWide(kCodePageAnsi, gbk);
      if (expected.empty()) {
        ++unmapped;
        EXPECT_EQ(wide, u"?") << std::hex << lead << trail;
        continue;
      }
      ++mapped;
      ASSERT_EQ(wide, expected) << std::hex << lead << trail;
      EXPECT_EQ(FromWide(kCodePageAnsi, wide), gbk) << std::hex << lead << trail;
    }
  }
  RecordProperty("mapped", mapped);
  RecordProperty("unmapped", unmapped);
  std::printf("double-byte GBK codes: %d mapped, %d without a mapping\n", mapped, unmapped);
  EXPECT_GT(mapped, 21000);
#ifdef _WIN32
  EXPECT_EQ(unmapped, 0);  // see CodesWithoutACharacterDifferBetweenTheBuilds
#endif
}

// GBK has codes that stand for no character: its three user-defined areas (AAA1-AFFE,
// F8A1-FEFE, A140-A7A0), the codes left unassigned inside its standard areas, and the
// single byte FF. glibc's CP936 gives them no mapping, so the Linux build turns them into
// "?" and no character into them. Windows' code page 936 maps each of them to a
// private-use character (the user-defined areas to U+E000-U+E765 in order, the unassigned
// codes to U+E766-U+E864, FF to U+F8F5) and back, and the Windows build follows it.
TEST(GbkConversion, CodesWithoutACharacterDifferBetweenTheBuilds) {
  struct Case {
    const char* name;
    std::string gbk;
    char16_t windows;  // the private-use character of code page 936
  } cases[] = {
      {"first user-defined area, first code", "\xAA\xA1", 0xE000},
      {"first user-defined area, last code", "\xAF\xFE", 0xE233},
      {"second user-defined area, first code", "\xF8\xA1", 0xE234},
      {"second user-defined area, last code", "\xFE\xFE", 0xE4C5},
      {"third user-defined area, first code", "\xA1\x40", 0xE4C6},
      {"third user-defined area, last code", "\xA7\xA0", 0xE765},
      {"unassigned symbol code", "\xA2\xAB", 0xE766},
      {"unassigned Pinyin code", "\xA8\xBF", 0xE7C8},
      {"unassigned code after the last ideograph of level 2", "\xD7\xFA", 0xE810},
      {"unassigned code of the last row", "\xFE\xA0", 0xE864},
      {"single byte FF", "\xFF", 0xF8F5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string privateUse(1, c.windows);
#ifdef _WIN32
    EXPECT_EQ(ToWide(kCodePageAnsi, c.gbk), privateUse);
    EXPECT_EQ(FromWide(kCodePageAnsi, privateUse), c.gbk);
#else
    EXPECT_EQ(ToWide(kCodePageAnsi, c.gbk), u"?");
    EXPECT_EQ(FromWide(kCodePageAnsi, privateUse), "?");
#endif
  }
}

TEST(GbkConversion, ConcurrentFirstUseGivesTheSameResults) {
  // The tables may be filled by whichever thread converts first.
  const std::string gbk = "\xB1\xB1\xBE\xA9 T1 \xC9\xCF\xBA\xA3";
  std::vector<std::u16string> results(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < results.size(); ++i)
    threads.emplace_back([&, i] { results[i] = ToWide(kCodePageAnsi, gbk); });
  for (std::thread& thread : threads) thread.join();
  for (const std::u16string& result : results) EXPECT_EQ(result, u"\u5317\u4EAC T1 \u4E0A\u6D77");
}

}  // namespace
