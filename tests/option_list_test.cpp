// Cutting "<complete>" option-list replies into list items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lookup/option_list.h"

namespace {

// Checks the list items that OptionListItems cuts from whole autocomplete replies, well-formed and
// broken. Each case pairs a reply with the items expected from it in order, and a second test
// covers the length limit. Replies and expected items are written in UTF-8 and both go through
// GbkFromUtf8, so the comparison is made on GBK text.
struct ReplyCase {
  const char* name;
  const char* reply;               // UTF-8, as written in the source
  std::vector<std::string> items;  // UTF-8
};

std::vector<Text> Gbk(const std::vector<std::string>& utf8) {
  std::vector<Text> texts;
  for (const std::string& text : utf8) texts.push_back(GbkFromUtf8(text));
  return texts;
}

// A broken piece inside the list still yields an item, an empty one, so the items after it keep
// their positions. A reply lacking either marker, or having them in the wrong order, yields no
// items at all.
TEST(OptionListItems, Replies) {
  const std::vector<ReplyCase> cases = {
      {"elements back to back",
       "<complete><option value=\"1\">甲</option><option>乙</option></complete>",
       {"甲", "乙"}},
      {"line break before the end",
       "<complete><option>甲</option><option>乙</option>\n</complete>",
       {"甲", "乙"}},
      {"white space between elements",
       "<complete>\r\n  <option value=\"BJP\">北京</option>\r\n  <option "
       "value=\"BXP\">北京西</option>\r\n"
       "</complete>",
       {"北京", "北京西"}},
      {"declaration and text outside the list",
       "<?xml version=\"1.0\" "
       "encoding=\"UTF-8\"?>\n<complete><option>T1</option><option>K2</option>"
       "</complete>\n<option>Z9</option>",
       {"T1", "K2"}},
      {"a single element", "<complete><option>T1</option></complete>", {"T1"}},
      {"an empty element", "<complete><option></option><option>K2</option></complete>", {"", "K2"}},
      {"a fragment after the last element",
       "<complete><option>甲</option><option>乙</complete>",
       {"甲"}},
      {"empty reply", "", {}},
      {"empty list", "<complete></complete>", {}},
      {"only white space in the list", "<complete>\n </complete>", {}},
      {"no start marker", "<option>甲</option></complete>", {}},
      {"no end marker", "<complete><option>甲</option>", {}},
      {"end marker only before the start", "</complete><complete><option>甲</option>", {}},
      {"piece without \">\"", "<complete>甲</option><option>乙</option></complete>", {"", "乙"}},
      {"piece without \"<\" after its \">\"",
       "<complete><option>甲/option><option>乙</option></complete>",
       {"", "乙"}},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OptionListItems(GbkFromUtf8(c.reply)), Gbk(c.items));
  }
}

// An item is kept to its first 64 bytes, never ending in half a character: a station name
// of megabytes from a broken service leaves a name of 32 characters.
TEST(OptionListItems, AnItemIsKeptTo64Bytes) {
  const auto repeated = [](const std::string& text, std::size_t times) {
    std::string whole;
    for (std::size_t i = 0; i < times; ++i) whole += text;
    return whole;
  };
  const std::string name = repeated("北", 2 << 20);  // 4 MiB in GBK
  // One byte for "x" and two for each character: 31 characters end at byte 63, and the 32nd would
  // take bytes 64 and 65.
  const std::string odd = "x" + repeated("北", 40);  // a character across the 64th byte
  const std::string reply = "<complete><option>" + name + "</option><option>" + odd +
                            "</option><option>" + std::string(64, 'K') + "</option></complete>";
  // The three items meet the limit differently: 32 characters fill 64 bytes exactly, the odd one
  // stops at 63 bytes, and 64 letters pass uncut.
  EXPECT_EQ(OptionListItems(GbkFromUtf8(reply)),
            Gbk({repeated("北", 32), "x" + repeated("北", 31), std::string(64, 'K')}));
}

}  // namespace
