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

// The lines of `caption` as CaptionLines gives them, but no more than `mostLines`, and with
// `clipWidth` above 0 each line of a caption that does not wrap ending after its last
// character that begins left of that many pixels; the rest of such a line up to its break
// is passed over without being looked at character by character.
std::vector<CaptionLine> LaidOutLines(const Text& caption, int cellWidth, int wrapWidth,
                                      int clipWidth, std::size_t mostLines) {
  const int fullCell = std::max(1, cellWidth);
  const int halfCell = fullCell / 2;
  std::vector<CaptionLine> lines;
  if (mostLines == 0) return lines;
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
      if (lines.size() == mostLines) return lines;
      at += (byte == '\r' && at + 1 < caption.size() && caption[at + 1] == '\n') ? 2 : 1;
      lineBegin = at;
      x = 0;
      lastBreak = 0;
      previous.clear();
      continue;
    }
    if (wrapWidth <= 0 && clipWidth > 0 && x >= clipWidth) {
      // Nothing more of this line shows: it ends here, and the walk goes on after its break
      // (CR and LF are never the second byte of a character).
      lines.push_back({lineBegin, at});
      if (lines.size() == mostLines) return lines;
      const std::size_t lineBreak = caption.find_first_of("\r\n", at);
      if (lineBreak == Text::npos) return lines;
      at = lineBreak + ((caption[lineBreak] == '\r' && lineBreak + 1 < caption.size() &&
                         caption[lineBreak + 1] == '\n')
                            ? 2
                            : 1);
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
      if (lines.size() == mostLines) return lines;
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

}  // namespace

std::vector<CaptionLine> CaptionLines(const Text& caption, int cellWidth, int wrapWidth) {
  return LaidOutLines(caption, cellWidth, wrapWidth, 0, Text::npos);
}

std::vector<CaptionLine> ShownCaptionLines(const Text& caption, int cellWidth, bool wraps,
                                           int width, int height) {
  const int fullCell = std::max(1, cellWidth);
  if (width <= 0 || height <= 0) return {};
  const std::size_t mostLines = static_cast<std::size_t>((height + fullCell - 1) / fullCell);
  return LaidOutLines(caption, fullCell, wraps ? width : 0, width, mostLines);
}

Text ElideCaption(const Text& caption, int cellWidth, int width) {
  const int fullCell = std::max(1, cellWidth);
  const int halfCell = fullCell / 2;
  // The head that leaves room for the "…" is fixed at the first character that leaves
  // none; the caption does not fit as soon as a character ends past the width.
  std::size_t head = 0;
  bool headFixed = false;
  int x = 0;
  for (std::size_t at = 0; at < caption.size();) {
    const std::size_t length = CharLength(caption, at);
    const int cell = length == 2 ? fullCell : halfCell;
    if (!headFixed && x + cell + fullCell > width) {
      head = at;
      headFixed = true;
    }
    x += cell;
    if (x > width) return caption.substr(0, head) + "…"_gbk;
    at += length;
  }
  return caption;
}

Text ShownHead(const Text& text) {
  if (text.size() <= kMostShownBytes) return text;
  const std::size_t cut =
      TextStartsCharacter(text, 0, kMostShownBytes) ? kMostShownBytes : kMostShownBytes - 1;
  return text.substr(0, cut) + "…"_gbk;
}
