// How a label's caption breaks into lines: at line breaks, and where a line is full by
// the line-breaking rules of Chinese text, in 12-pixel cells (6 pixels a byte).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/caption_lines.h"

namespace {

// The lines of a UTF-8 caption, as GBK texts.
std::vector<Text> Lines(const std::string& utf8, int wrapWidth) {
  // Widths count 6 pixels a byte, so the text must be GBK first: a Chinese character has two bytes
  // there, hence 12 pixels, but three in UTF-8.
  const Text caption = GbkFromUtf8(utf8);
  std::vector<Text> lines;
  for (const CaptionLine& line : CaptionLines(caption, 12, wrapWidth)) {
    // begin and end are byte positions in the GBK caption, end exclusive. CR and LF fall outside
    // the ranges, while a blank at a wrap stays on the line it ends.
    lines.push_back(caption.substr(line.begin, line.end - line.begin));
  }
  return lines;
}

std::vector<Text> Gbk(const std::vector<std::string>& utf8) {
  std::vector<Text> texts;
  for (const std::string& text : utf8) texts.push_back(GbkFromUtf8(text));
  return texts;
}

TEST(CaptionLinesTest, BreaksByTheRulesOfChineseText) {
  struct Case {
    const char* name;
    const char* caption;
    int width;
    std::vector<std::string> lines;
  };
  // Width 0 turns off wrapping only; line breaks still split. At 178 pixels 14 characters fit, but
  // the fifteenth, "。", may not begin a line, so "序" moves down with it and 13 remain. "20100201；"
  // takes 8 × 6 + 12 = 60 pixels, exactly one line.
  const Case cases[] = {
      {"no wrapping", "一二三四五", 0, {"一二三四五"}},
      {"fits exactly", "一二三", 36, {"一二三"}},
      {"between any two characters", "一二三四五", 36, {"一二三", "四五"}},
      {"closing punctuation takes the character before it along",
       "※以下信息默认按列车发时排序。",
       178,
       {"※以下信息默认按列车发时排", "序。"}},
      {"no line begins with a comma", "一二，三四", 24, {"一", "二，", "三四"}},
      {"no line begins with a closing bracket", "甲乙丙）丁", 36, {"甲乙", "丙）丁"}},
      {"no line ends with an opening bracket", "甲乙（丙", 36, {"甲乙", "（丙"}},
      {"a number stays whole", "日期：20100201；北京", 60, {"日期：", "20100201；", "北京"}},
      {"a word too long for a line breaks where full", "abcdefghij", 30, {"abcde", "fghij"}},
      {"after a blank", "ab cd", 24, {"ab ", "cd"}},
      {"CR LF, lone CR and lone LF", "一\r\n二\r三\n四", 0, {"一", "二", "三", "四"}},
      {"an empty line", "一\r\n\r\n二", 0, {"一", "", "二"}},
      {"a character wider than the line", "一二", 6, {"一", "二"}},
      {"empty", "", 100, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Lines(c.caption, c.width), Gbk(c.lines));
  }
}

// The lines a label of a given size shows: those that begin inside its height, each as far
// as its characters begin inside its width; a caption of megabytes gives as few.
TEST(CaptionLinesTest, ALabelLaysOutOnlyWhatItShows) {
  const std::string huge(16 << 20, '7');
  struct Case {
    const char* name;
    std::string caption;
    bool wraps;
    int width, height;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a line that fits", "一二三", false, 36, 12, {"一二三"}},
      {"a line ends after its last character that begins inside",
       "一二三四",
       false,
       30,
       12,
       {"一二三"}},
      {"half cells", "abcdefg", false, 20, 12, {"abcd"}},
      {"a second line shows in part", "一二三\r\n四五六\n七", false, 24, 13, {"一二", "四五"}},
      {"16 MiB on one line", huge, false, 60, 12, {std::string(10, '7')}},
      {"16 MiB and a line after it", huge + "\n末", false, 60, 24, {std::string(10, '7'), "末"}},
      {"16 MiB wrapped in two lines", "一" + huge, true, 60, 24, {"一", std::string(10, '7')}},
      {"wrapping stops below the height", "一二三四五六七", true, 24, 30, {"一二", "三四", "五六"}},
      {"empty", "", false, 60, 12, {""}},
      {"no room", "一二", false, 0, 12, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Text caption = GbkFromUtf8(c.caption);
    std::vector<Text> lines;
    for (const CaptionLine& line : ShownCaptionLines(caption, 12, c.wraps, c.width, c.height)) {
      lines.push_back(caption.substr(line.begin, line.end - line.begin));
    }
    EXPECT_EQ(lines, Gbk(c.lines));
  }
}

TEST(ElideCaptionTest, CutsWholeCharactersToLeaveRoomForTheEllipsis) {
  struct Case {
    const char* name;
    const char* caption;
    int width;
    const char* shown;
  };
  const Case cases[] = {
      {"fits", "北京→上海", 60, "北京→上海"},
      {"fits exactly", "一二三", 36, "一二三"},
      {"one half cell too wide", "一二三a", 36, "一二…"},
      {"double-byte characters stay whole", "一二三四", 42, "一二…"},
      {"half cells count half", "ab一二三", 42, "ab一…"},
      {"digits", "1234567890", 36, "1234…"},
      {"room for the ellipsis only", "一二", 12, "…"},
      {"empty", "", 0, ""},
  };
  const std::string huge = std::string(16 << 20, 'x');
  EXPECT_EQ(ElideCaption(GbkFromUtf8("一" + huge), 12, 48), GbkFromUtf8("一xxxx…"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ElideCaption(GbkFromUtf8(c.caption), 12, c.width), GbkFromUtf8(c.shown));
  }
}

// A cell or a tool tip shows at most 1,024 bytes of its text, never half a character.
TEST(ShownHeadTest, KeepsAThousandBytesAndMarksTheCut) {
  const Text whole(1024, 'a');
  EXPECT_EQ(ShownHead(whole), whole);
  EXPECT_EQ(ShownHead(whole + "b"), whole + "…"_gbk);
  const Text straddling = Text(1023, 'a') + "北"_gbk;  // its second byte is the 1,025th
  EXPECT_EQ(ShownHead(straddling), Text(1023, 'a') + "…"_gbk);
  EXPECT_EQ(ShownHead(Text(4 << 20, 'c')), Text(1024, 'c') + "…"_gbk);
}

}  // namespace
