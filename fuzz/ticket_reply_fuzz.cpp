// Fuzzes the cut of a remaining-ticket reply. The whole input is the reply text; the cut
// is compared with a plain walk over the reply's characters, and checked for the shape
// every cut must have; the cut laid out for the list must hold the same rows.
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

TicketReply ReferenceCut(const Text& reply, const Text& updateMarker) {
  const Text rowCall = "parent.mygrid.addRow";
  TicketReply cut;
  const std::size_t update = reference::Find(reply, updateMarker, 0);
  if (update != Text::npos)
    cut.updateTime = reference::UpTo(reply, update + updateMarker.size(), "\"");

  const Text calls = reference::ReplaceAll(reply, "//" + rowCall, "");
  const std::size_t first = reference::Find(calls, rowCall, 0);
  // The block starts ten bytes into the first call and runs up to "</script>".
  const Text block = first == Text::npos ? Text() : reference::UpTo(calls, first + 10, "</script>");
  const std::vector<Text> pieces = reference::Split(block, rowCall);
  cut.rowCalls = static_cast<int>(pieces.size());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::vector<Text> fields = reference::Split(pieces[i], ",");
    if (fields.size() < 18) continue;
    TicketRow row;
    row.id = static_cast<int>(i) + 1;
    for (std::size_t column = 0; column < kTicketRowCells; ++column) {
      const Text& field = fields[column + 2];
      row.cells[column] = column < 3 ? Visible(field) : reference::Trim(field);
    }
    cut.rows.push_back(row);
  }
  return cut;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Text updateMarker = "本次信息更新时间为"_gbk;
  const Text reply(reinterpret_cast<const char*>(data), size);
  const TicketReply cut = CutTicketReply(reply);
  const TicketReply expected = ReferenceCut(reply, updateMarker);

  FUZZ_CHECK(cut.updateTime == expected.updateTime);
  FUZZ_CHECK(cut.rowCalls == expected.rowCalls);
  FUZZ_CHECK(cut.rows.size() == expected.rows.size());
  int lastId = 0;
  for (std::size_t i = 0; i < cut.rows.size(); ++i) {
    const TicketRow& row = cut.rows[i];
    FUZZ_CHECK(row.id == expected.rows[i].id);
    FUZZ_CHECK(row.id > lastId && row.id <= cut.rowCalls);
    lastId = row.id;
    for (std::size_t column = 0; column < kTicketRowCells; ++column) {
      FUZZ_CHECK(row.cells[column] == expected.rows[i].cells[column]);
      FUZZ_CHECK(TextFind(row.cells[column], ",") < 0);
    }
  }

  const TicketTable table = CutTicketTable(reply);
  FUZZ_CHECK(table.updateTime == cut.updateTime);
  FUZZ_CHECK(table.rowCalls == cut.rowCalls);
  FUZZ_CHECK(table.cells.size() == cut.rows.size() * kTicketTableWidth);
  for (std::size_t i = 0; i < cut.rows.size() && table.cells.size() >= (i + 1) * kTicketTableWidth;
       ++i) {
    const Text* cells = table.cells.data() + i * kTicketTableWidth;
    FUZZ_CHECK(cells[0] == std::to_string(cut.rows[i].id));
    for (std::size_t column = 0; column < kTicketRowCells; ++column)
      FUZZ_CHECK(cells[column + 1] == cut.rows[i].cells[column]);
  }
  return 0;
}
