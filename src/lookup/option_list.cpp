#include "lookup/option_list.h"

#include <cstddef>
#include <cstring>
#include <string_view>

#include "net/service_bounds.h"
#include "net/service_text.h"

namespace {

const Text kListStart = "<complete>";
const Text kListEnd = "</complete>";
const Text kOptionEnd = "/option>";

// The 0-based position of the first `byte` (ASCII) in [from, to) of `text` that starts a
// character, `from` being a character start; npos when there is none.
std::size_t FindByte(const Text& text, std::size_t from, std::size_t to, char byte) {
  std::size_t known = from;
  while (from < to) {
    const void* hit = std::memchr(text.data() + from, byte, to - from);
    if (hit == nullptr) return Text::npos;
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    if (TextStartsCharacter(text, known, at)) return at;
    known = at + 1;  // the second byte of a character; the next one starts after it
    from = at + 1;
  }
  return Text::npos;
}

}  // namespace

std::vector<Text> OptionListItems(const Text& reply) {
  // The list and its pieces are walked where they stand in the reply, so that a long
  // reply is not copied piece by piece: every position below is a character start, being
  // the end of an ASCII marker.
  const int start = TextFind(reply, kListStart);
  if (start == -1) return {};
  const std::size_t listBegin = static_cast<std::size_t>(start - 1) + kListStart.size();
  const int end = TextFind(reply, kListEnd, static_cast<int>(listBegin) + 1);
  if (end == -1) return {};
  const std::size_t listEnd = static_cast<std::size_t>(end - 1);

  // Only the pieces that stand before a separator are option elements; the rest after the
  // last one (white space, a stray fragment) is not. A separator never reaches into the
  // end marker, which begins with "<".
  std::vector<Text> items;
  std::size_t pieceBegin = listBegin;
  while (pieceBegin < listEnd) {
    const int found = TextFind(reply, kOptionEnd, static_cast<int>(pieceBegin) + 1);
    if (found == -1 || static_cast<std::size_t>(found - 1) >= listEnd) break;
    const std::size_t pieceEnd = static_cast<std::size_t>(found - 1);
    // The item: after the piece's first ">" up to the next "<" in the piece.
    Text item;
    const std::size_t open = FindByte(reply, pieceBegin, pieceEnd, '>');
    if (open != Text::npos) {
      const std::size_t close = FindByte(reply, open + 1, pieceEnd, '<');
      if (close != Text::npos) {
        item = BoundedServiceText(std::string_view(reply).substr(open + 1, close - open - 1),
                                  ServiceTextKind::kListItem);
      }
    }
    items.push_back(std::move(item));
    pieceBegin = pieceEnd + kOptionEnd.size();
  }
  return items;
}
