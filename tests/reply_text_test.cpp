// Conversion of the service's UTF-8 replies into GBK program text.
#include "net/reply_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace {

// Feeds byte buffers to the two converters and compares the GBK text that comes back: Utf8ToGbk
// for reply bodies, WideToLocal for two-byte units with the low byte first. Both are held to the
// same rules, that a zero ends the text and that what cannot be converted becomes a question mark.
// Buffers are built from strings with an explicit length wherever a zero byte has to get through.
ByteSet Bytes(const std::string& s) {
  return ByteSet(s.begin(), s.end());
}

// The conversion of `utf8` in each of its forms, which must agree: from bytes that stay,
// from bytes given up, and in the bytes' own place (the body then holding the GBK alone).
Text Converted(const std::string& utf8) {
  const ByteSet kept = Bytes(utf8);
  const Text copied = Utf8ToGbk(kept);
  EXPECT_EQ(Utf8ToGbk(Bytes(utf8)), copied);
  ByteSet body = Bytes(utf8);
  const std::string_view inPlace = Utf8ToGbkInPlace(body);
  EXPECT_EQ(inPlace, copied);
  EXPECT_EQ(inPlace.data(), reinterpret_cast<const char*>(body.data()));
  EXPECT_EQ(inPlace.size(), body.size());
  return copied;
}

TEST(Utf8ToGbk, ConvertsReplyBodies) {
  struct Case {
    const char* name;
    std::string utf8;
    Text gbk;
  } cases[] = {
      {"empty", "", ""},
      {"ascii_page", "<html>\r\n<td>G101</td>\t~!</html>", "<html>\r\n<td>G101</td>\t~!</html>"},
      {"chinese", "\xE4\xB8\xAD", "\xD6\xD0"},
      {"last_character_complete", "ab\xE5\x8C\x97\xE4\xBA\xAC", "ab\xB1\xB1\xBE\xA9"},
      {"stops_at_zero", std::string("ab\0\xE4\xB8\xAD", 6), "ab"},
      {"zero_first", std::string("\0ab", 3), ""},
      {"byte_order_mark", "\xEF\xBB\xBF<a>", "?<a>"},
      {"truncated_last_character", "x\xE4\xB8", "x?"},
      {"invalid_subparts",
       "\xC0\xAF"
       "a\x80",
       "??a?"},
      {"no_gbk_form", "\xF0\x9F\x98\x80\xE0\xB8\x81", "??"},
      {"euro_and_full_width_space", "\xE2\x82\xAC\xE3\x80\x80", "\x80\xA1\xA1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Converted(c.utf8), c.gbk) << c.name;
}

TEST(Utf8ToGbk, ReadsNoFurtherThanTheInput) {
  // Exactly sized heap blocks ending in a lead byte and in an incomplete character:
  // an address-sanitized build reports any read past them.
  for (const std::string& tail : {std::string("\xE4"), std::string("\xF0\x9F\x98")}) {
    ByteSet data = Bytes("abc" + tail);
    data.shrink_to_fit();
    EXPECT_EQ(Utf8ToGbk(data), "abc?");
    EXPECT_EQ(Utf8ToGbkInPlace(data), "abc?");
  }
}

TEST(Utf8ToGbk, LongBodiesConvertEveryCharacter) {
  std::string utf8;
  Text gbk;
  std::mt19937 random(7);
  for (int i = 0; i < 100000; ++i) {
    if (random() % 3 == 0) {
      utf8 += "\xE4\xB8\xAD";
      gbk += "\xD6\xD0";
    } else {
      char c = static_cast<char>('a' + random() % 26);
      utf8 += c;
      gbk += c;
    }
  }
  EXPECT_EQ(Converted(utf8), gbk);
}

// A long body is converted a block at a time: characters, invalid subparts and incomplete
// sequences at every offset around the blocks' ends give what one whole conversion gives.
TEST(Utf8ToGbk, PiecesAcrossBlockEndsGiveTheWholeConversion) {
  const std::string pieces[] = {"\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\xC0\xAF", "\xE4\xB8",
                                "\xE2\x82\xAC", "\xED\xA0\x80",     "\x80",     "\xC3\xA9"};
  const auto whole = [](const std::string& utf8) {
    const int n =
        CodePageToWide(kCodePageUtf8, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    ByteSet wide(2 * static_cast<std::size_t>(n) + 2, 0);
    CodePageToWide(kCodePageUtf8, utf8.data(), static_cast<int>(utf8.size()),
                   reinterpret_cast<char16_t*>(wide.data()), n);
    return WideToLocal(wide);
  };
  for (const std::string& piece : pieces) {
    for (std::size_t offset = 65530; offset <= 65540; ++offset) {
      SCOPED_TRACE(offset);
      std::string utf8(offset, 'a');
      for (int i = 0; i < 3; ++i) utf8 += piece + std::string(65530, 'b');
      EXPECT_EQ(Converted(utf8), whole(utf8));
    }
  }
  // A run of continuation bytes longer than a block: one "?" each.
  const std::string run = "x" + std::string(200000, '\x80') + "y";
  EXPECT_EQ(Converted(run), "x" + std::string(200000, '?') + "y");
}

TEST(WideToLocal, ConvertsUnitsUpToTheirZero) {
  struct Case {
    const char* name;
    // Units are low byte first: 2D 4E is U+4E2D, which is D6 D0 in GBK.
    ByteSet wide;
    Text gbk;
  } cases[] = {
      {"terminated",
       {0x2D, 0x4E, 0x41, 0x00, 0x00, 0x00},
       "\xD6\xD0"
       "A"},
      {"only_terminator", {0x00, 0x00}, ""},
      {"stops_at_first_zero", {0x41, 0x00, 0x00, 0x00, 0x42, 0x00, 0x00, 0x00}, "A"},
      {"lone_surrogate", {0x00, 0xD8, 0x41, 0x00, 0x00, 0x00}, "?A"},
      {"pair_outside_bmp", {0x3D, 0xD8, 0x00, 0xDE, 0x00, 0x00}, "?"},
      // Without a zero unit the conversion ends with the buffer; an odd byte is no unit.
      {"unterminated", {0x41, 0x00, 0x2D, 0x4E}, "A\xD6\xD0"},
      {"odd_length", {0x41, 0x00, 0x42}, "A"},
      {"empty", {}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(WideToLocal(c.wide), c.gbk) << c.name;
}

}  // namespace
