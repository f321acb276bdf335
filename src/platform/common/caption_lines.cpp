#include "platform/caption_lines.h"

#include <algorithm>

namespace {

bool IsLead(unsigned char byte) {
  return byte >= 0x80;
}

// The length in bytes of the character at `at`.
std::size_t CharLength(const Text& text, std::size_t at) {
  return IsLead(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

bool IsAmong(const Text& character, const std::vector<Text>& set) {
  return std::find(set.begin(), set.end(), character) != set.end();
}

// Characters that may not begin a line.
const std::vector<Text>& Closing() {
  static const std::vector<Text> set = {
      "。"_gbk, "，"_gbk, "、"_gbk, "；"_gbk, "："_gbk, "？"_gbk, "！"_gbk, "）"_gbk, "］"_gbk,
      "｝"_gbk, "】"_gbk, "」"_gbk, "』"_gbk, "》"_gbk, "〉"_gbk, "〕"_gbk, "”"_gbk,  "’"_gbk,
      "…"_gbk,  "·"_gbk,  "％"_gbk, "～"_gbk, "．"_gbk, ")",      "]",      "}",      ",",
      ".",      ";",      ":",      "!",      "?",      "%"};
  return set;
}

// Characters that may not end a line.
const std::vector<Text>& Opening() {
  static const std::vector<Text> set = {"（"_gbk, "［"_gbk, "｛"_gbk, "【"_gbk, "「"_gbk,
                                        "『"_gbk, "《"_gbk, "〈"_gbk, "〔"_gbk, "“"_gbk,
                                        "‘"_gbk,  "(",      "[",      "{"};
  return set;
}

bool IsHalfWidthWordPart(const Text& character) {
  return character.size() == 1 && character[0] != ' ';
}

// Whether a line may end after `before` and the next begin with `after`.
bool BreakAllowed(const Text& before, const Text& after) {
  if (IsAmong(after, Closing())) return false;
  if (IsAmong(before, Opening())) return false;
  if (IsHalfWidthWordPart(before) && IsHalfWidthWordPart(after)) return false;
  return true;
}

}  // namespace

std::vector<CaptionLine> CaptionLines(const Text& caption, int cellWidth, int wrapWidth) {
  const int fullCell = std::max(1, cellWidth);
  const int halfCell = fullCell / 2;
  std::vector<CaptionLine> lines;
  std::size_t lineBegin = 0;
  int x = 0;  // width of the line so far
  // The last place in the line where it may break, and the width of the line up to it.
  std::size_t lastBreak = 0;
  int widthAtLastBreak = 0;
  Text previous;

  std::size_t at = 0;
  while (at < caption.size()) {
    const char byte = caption[at];
    if (byte == '\r' || byte == '\n') {
      lines.push_back({lineBegin, at});
      at += (byte == '\r' && at + 1 < caption.size() && caption[at + 1] == '\n') ? 2 : 1;
      lineBegin = at;
      x = 0;
      lastBreak = 0;
      previous.clear();
      continue;
    }
    const std::size_t length = CharLength(caption, at);
    const Text character = caption.substr(at, length);
    const int cell = length == 2 ? fullCell : halfCell;
    const bool mayBreakHere = at > lineBegin && BreakAllowed(previous, character);
    if (mayBreakHere) {
      lastBreak = at;
      widthAtLastBreak = x;
    }
    if (wrapWidth > 0 && at > lineBegin && x + cell > wrapWidth) {
      // Full: break here if allowed, else at the last allowed place, else here anyway.
      const std::size_t breakAt = (!mayBreakHere && lastBreak > lineBegin) ? lastBreak : at;
      lines.push_back({lineBegin, breakAt});
      x = breakAt == at ? 0 : x - widthAtLastBreak;
      lineBegin = breakAt;
      lastBreak = 0;
    }
    x += cell;
    previous = character;
    at += length;
  }
  lines.push_back({lineBegin, caption.size()});
  return lines;
}

Text ElideCaption(const Text& caption, int cellWidth, int width) {
  const int fullCell = std::max(1, cellWidth);
  const int halfCell = fullCell / 2;
  auto cellOf = [&](std::size_t at) { return CharLength(caption, at) == 2 ? fullCell : halfCell; };
  int whole = 0;
  for (std::size_t at = 0; at < caption.size(); at += CharLength(caption, at)) whole += cellOf(at);
  if (whole <= width) return caption;
  std::size_t head = 0;
  for (int x = 0; head < caption.size(); head += CharLength(caption, head)) {
    if (x + cellOf(head) + fullCell > width) break;
    x += cellOf(head);
  }
  return caption.substr(0, head) + "…"_gbk;
}
