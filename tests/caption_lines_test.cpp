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

TEST(ElideCaptionTest, CutsWholeCharactersToLeaveRoomForTheEllipsis) {
  struct Case {
    const char* name;
    const char* caption;
    int width;
    const char* shown;
  };
  // The ellipsis takes 12 pixels itself. At width 42, "一二三四" needs 48, so 30 remain for text: two
  // characters use 24, and the last 6 stay empty because half a character is never shown. A
  // caption that fits exactly gets no ellipsis.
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both sides are GBK, so a character cut in half would show up as a byte difference.
    EXPECT_EQ(ElideCaption(GbkFromUtf8(c.caption), 12, c.width), GbkFromUtf8(c.shown));
  }
}

}  // namespace
