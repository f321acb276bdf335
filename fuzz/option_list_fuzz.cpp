// Fuzzes the reading of "<complete>" option-list replies: the whole input is the reply,
// and the items are checked against a plain walk over its characters.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "check.h"
#include "lookup/option_list.h"
#include "reference.h"

namespace {

// The 0-based offset of the first `marker` at or after `from`, stepping over double-byte
// characters the way every search of the program does; npos when there is none.
std::size_t WalkFind(const Text& text, const Text& marker, std::size_t from) {
  for (std::size_t i = from; i < text.size();
       i += static_cast<unsigned char>(text[i]) >= 0x80 ? 2 : 1) {
    if (i + marker.size() <= text.size() && text.compare(i, marker.size(), marker) == 0) return i;
  }
  return Text::npos;
}

std::vector<Text> ReferenceItems(const Text& reply) {
  const Text start = "<complete>", end = "</complete>", optionEnd = "/option>";
  const std::size_t at = WalkFind(reply, start, 0);
  if (at == Text::npos) return {};
  const std::size_t from = at + start.size();
  if (from >= reply.size()) return {};
  const std::size_t to = WalkFind(reply, end, from);
  if (to == Text::npos) return {};
  const Text list = reply.substr(from, to - from);

  std::vector<Text> items;
  std::size_t pieceStart = 0;
  for (std::size_t close = WalkFind(list, optionEnd, 0); close != Text::npos;
       close = WalkFind(list, optionEnd, pieceStart)) {
    const Text piece = list.substr(pieceStart, close - pieceStart);
    pieceStart = close + optionEnd.size();
    const std::size_t open = WalkFind(piece, ">", 0);
    if (open == Text::npos || open + 1 >= piece.size()) {
      items.emplace_back();
      continue;
    }
    const std::size_t next = WalkFind(piece, "<", open + 1);
    // An item is kept to 64 bytes.
    items.push_back(
        next == Text::npos ? Text() : reference::Head(piece.substr(open + 1, next - open - 1), 64));
  }
  return items;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Text reply(reinterpret_cast<const char*>(data), size);
  const std::vector<Text> items = OptionListItems(reply);
  FUZZ_CHECK(items == ReferenceItems(reply));
  for (const Text& item : items) FUZZ_CHECK(TextFind(item, "<") < 0);
  return 0;
}
