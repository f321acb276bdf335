// Fuzzes the cut of a remaining-ticket reply. The whole input is the reply text; what
// comes out is checked against the shape every cut must have.
#include <cstdint>
#include <cstdlib>

#include "check.h"
#include "query/ticket_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Text reply(reinterpret_cast<const char*>(data), size);
  const TicketReply cut = CutTicketReply(reply);

  // The update time stops before the first quote after the marker.
  FUZZ_CHECK(TextFind(cut.updateTime, "\"") < 0);
  FUZZ_CHECK(cut.updateTime.size() <= reply.size());

  // No row call in the reply, no row calls in the cut.
  if (TextFind(reply, "parent.mygrid.addRow") < 0) FUZZ_CHECK(cut.rowCalls == 0);
  FUZZ_CHECK(cut.rowCalls >= 0);
  FUZZ_CHECK(cut.rows.size() <= static_cast<std::size_t>(cut.rowCalls));

  int lastId = 0;
  for (const TicketRow& row : cut.rows) {
    FUZZ_CHECK(row.id > lastId && row.id <= cut.rowCalls);
    lastId = row.id;
    for (std::size_t column = 0; column < kTicketRowCells; ++column) {
      const Text& cell = row.cells[column];
      // Every cell is one comma-separated field, or a part of one.
      FUZZ_CHECK(TextFind(cell, ",") < 0);
      FUZZ_CHECK(cell.size() <= reply.size());
      if (column < 3) {
        FUZZ_CHECK(TextFind(cell, "^") < 0);  // only the visible part before "^"
      } else {
        FUZZ_CHECK(TextTrim(cell) == cell);
      }
    }
  }

  // Cutting again gives the same result: the cut keeps no state between calls.
  const TicketReply again = CutTicketReply(reply);
  FUZZ_CHECK(again.rowCalls == cut.rowCalls && again.rows.size() == cut.rows.size() &&
             again.updateTime == cut.updateTime);
  return 0;
}
