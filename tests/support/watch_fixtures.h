// The form and the answer's row that the watch tests and the watch benchmark start their
// watches from: a query of 北京 to 上海 on a day of February, every class box checked.
#pragma once

#include <string>
#include <vector>

#include "query/ticket_reply.h"
#include "watch/watch_schedule.h"

inline TicketQueryForm WatchedForm(const char* month = "02", const char* day = "10") {
  TicketQueryForm form;
  form.passengerType = "00";
  form.month = month;
  form.day = day;
  form.departure = "北京"_gbk;
  form.arrival = "上海"_gbk;
  form.stopKinds = {true, false, false, false, false};
  form.classes = {true, true, true, true, true, true, true};
  return form;
}

// A row of an answer for `train` from 北京 to 上海, its class cells from `counts` (UTF-8)
// and "--" past them.
inline WatchRow WatchedRow(const char* train, const std::vector<std::string>& counts = {}) {
  WatchRow row;
  row.cells[0] = train;
  row.cells[1] = "北京"_gbk;
  row.cells[2] = "上海"_gbk;
  for (std::size_t c = 0; c < kWatchedClassCount; ++c)
    row.cells[kFirstClassCell + c] = c < counts.size() ? GbkFromUtf8(counts[c]) : Text("--");
  return row;
}
