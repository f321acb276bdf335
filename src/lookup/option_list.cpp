#include "lookup/option_list.h"

#include <cstddef>

#include "net/service_bounds.h"
#include "net/service_text.h"

namespace {

const Text kListStart = "<complete>";
const Text kListEnd = "</complete>";
const Text kOptionEnd = "/option>";

// How many times `separator` occurs in `text`, found the way TextSplit finds it.
std::size_t CountSeparators(const Text& text, const Text& separator) {
  std::size_t count = 0;
  for (int at = TextFind(text, separator, 1); at != -1;
       at = TextFind(text, separator, at + static_cast<int>(separator.size()))) {
    ++count;
  }
  return count;
}

}  // namespace

std::vector<Text> OptionListItems(const Text& reply) {
  const Text list =
      TextBetween(reply, 1, kListStart, static_cast<std::int32_t>(kListStart.size()), kListEnd, 0);
  std::vector<Text> pieces = TextSplit(list, kOptionEnd);
  // Only the pieces that stand before a separator are option elements; the rest
  // after the last one (white space, a stray fragment) is not.
  const std::size_t elements = CountSeparators(list, kOptionEnd);
  if (pieces.size() > elements) pieces.resize(elements);

  std::vector<Text> items;
  items.reserve(pieces.size());
  for (const Text& piece : pieces) {
    items.push_back(BoundedServiceText(TextBetween(piece, 1, Text(">"), 1, Text("<"), 0),
                                       ServiceTextKind::kListItem));
  }
  return items;
}
