// The pure half of the remaining-ticket query: the form body composed from the state
// of the window, and the reply cut into its update time and rows. Neither touches a
// control, so both can be checked and measured without a window.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/text.h"

// What the query reads from the window, as plain values.
struct TicketQueryForm {
  Text passengerType;  // "00", "0X" or "0M"
  Text month;          // two-digit month (TravelDateDigits)
  Text day;            // two-digit day
  int year = 0;        // the year of that day as it was asked (TravelYear); 0 when not known
  Text departure;      // departure box's edit text, as typed
  Text arrival;        // arrival box's edit text, as typed
  Text trainEntry;     // the train-number box's selected entry, empty for none
  // Stop-kind radio buttons in the order 全部, 始发, 终到, 始发终到, 过路.
  std::array<bool, 5> stopKinds{};
  // Class check boxes in the order 全部, 特快, 直特, 动车, 快速, 普快, 临客.
  std::array<bool, 7> classes{};

  bool operator==(const TicketQueryForm&) const = default;
};

// The train code of a train-number entry: the text before its first full-width "（".
// An entry without one is a train code as it stands; one that begins with it gives
// the empty code.
Text TrainCodeOfEntry(const Text& entry);

// The value of rFlag: that of the first checked stop-kind button, "1" when none is.
Text StopKindFlag(const std::array<bool, 5>& stopKinds);

// The class parameters that follow rFlag, one per checked box, in box order.
Text ClassParameters(const std::array<bool, 7>& classes);

// The whole form body of the query, the station names and the train code
// percent-encoded as UTF-8.
Text TicketQueryBody(const TicketQueryForm& form);

// Number of cells a reply row fills after its ID: 车次 to 无座.
constexpr std::size_t kTicketRowCells = 14;

// Texts per row of the result list: the ID, then the cells of columns 1 to 14.
constexpr std::size_t kTicketTableWidth = kTicketRowCells + 1;

// A reply cut into what the window shows, its rows laid out as the result list takes them.
struct TicketTable {
  Text updateTime;  // empty when the reply has none
  // Row after row, in reply order, kTicketTableWidth texts each: the number of the row's
  // call in decimal, then the cells of columns 1 to 14. Calls with fewer than 18 fields
  // give no row.
  std::vector<Text> cells;
  int rowCalls = 0;  // every row call, short ones included
};

// Cuts the reply text (already GBK) into its update time, its rows and the number of
// its row calls. Commented-out calls are dropped before the rows are read. The update time
// and every cell are kept to kLongestServiceText bytes (see BoundedServiceText). The reply is
// walked once and not copied: besides its result the cut keeps only fields 3 to 16 of
// the call it is reading, so its memory grows with the rows it gives.
TicketTable CutTicketTable(std::string_view reply);

// The same cut keeping only the rows whose train number (column 1) is `trainCode`: their
// IDs, the update time and the count of row calls are those of the whole cut.
TicketTable CutTicketRowsOfTrain(std::string_view reply, const Text& trainCode);

// Whether the reply text holds the update-time marker "本次信息更新时间为", which every
// answer of the service carries, with rows or without.
bool HasUpdateTimeMarker(std::string_view reply);

// The summary line of a query: the travel date (its year as shown, not the one sent), the
// two stations and the number of row calls.
Text TicketInformationLine(int year, const Text& month, const Text& day, const Text& departure,
                           const Text& arrival, int rowCalls);
