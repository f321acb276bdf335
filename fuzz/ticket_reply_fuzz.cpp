// Fuzzes the cut of a remaining-ticket reply. The whole input is the reply text; the cut
// is compared with a plain walk over the reply's characters, and checked for the shape
// every cut must have.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "check.h"
#include "query/ticket_reply.h"
#include "reference.h"

namespace {

// The visible part of a field: what stands before its first "^".
Text Visible(const Text& field) {
  const std::size_t caret = reference::Find(field, "^", 0);
  return caret == Text::npos ? field : field.substr(0, caret);
}

// The cut as a plain walk gives it: the rows one by one, each with the number of its call.
struct ReferenceRow {
  int id = 0;
  std::array<Text, kTicketRowCells> cells;
};
struct ReferenceReply {
  Text updateTime;
  std::vector<ReferenceRow> rows;
  int rowCalls = 0;
};

ReferenceReply ReferenceCut(const Text& reply, const Text& updateMarker) {
  const Text rowCall = "parent.mygrid.addRow";
  ReferenceReply cut;
  const std::size_t update = reference::Find(reply, updateMarker, 0);
  if (update != Text::npos)
    cut.updateTime =
        reference::Head(reference::UpTo(reply, update + updateMarker.size(), "\""), 64);

  const Text calls = reference::ReplaceAll(reply, "//" + rowCall, "");
  const std::size_t first = reference::Find(calls, rowCall, 0);
  // The block starts ten bytes into the first call and runs up to "</script>".
  const Text block = first == Text::npos ? Text() : reference::UpTo(calls, first + 10, "</script>");
  const std::vector<Text> pieces = reference::Split(block, rowCall);
  cut.rowCalls = static_cast<int>(pieces.size());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::vector<Text> fields = reference::Split(pieces[i], ",");
    if (fields.size() < 18) continue;
    ReferenceRow row;
    row.id = static_cast<int>(i) + 1;
    for (std::size_t column = 0; column < kTicketRowCells; ++column) {
      const Text& field = fields[column + 2];
      // Every cell is kept to 64 bytes; a longer count or time loses its leading spaces
      // before it is cut, and its trailing ones after.
      row.cells[column] = column < 3 ? reference::Head(Visible(field), 64)
                          : field.size() <= 64
                              ? reference::Trim(field)
                              : reference::Trim(reference::Head(reference::TrimLeading(field), 64));
    }
    cut.rows.push_back(row);
  }
  return cut;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Text updateMarker = "本次信息更新时间为"_gbk;
  const Text reply(reinterpret_cast<const char*>(data), size);
  const TicketTable cut = CutTicketTable(reply);
  const ReferenceReply expected = ReferenceCut(reply, updateMarker);

  FUZZ_CHECK(cut.updateTime == expected.updateTime);
  FUZZ_CHECK(cut.rowCalls == expected.rowCalls);
  FUZZ_CHECK(cut.cells.size() == expected.rows.size() * kTicketTableWidth);
  int lastId = 0;
  for (std::size_t i = 0;
       i < expected.rows.size() && cut.cells.size() >= (i + 1) * kTicketTableWidth; ++i) {
    const Text* cells = cut.cells.data() + i * kTicketTableWidth;
    const ReferenceRow& row = expected.rows[i];
    FUZZ_CHECK(cells[0] == std::to_string(row.id));
    FUZZ_CHECK(row.id > lastId && row.id <= cut.rowCalls);
    lastId = row.id;
    for (std::size_t column = 0; column < kTicketRowCells; ++column) {
      FUZZ_CHECK(cells[column + 1] == row.cells[column]);
      FUZZ_CHECK(TextFind(cells[column + 1], ",") < 0);
    }
  }
  return 0;
}
