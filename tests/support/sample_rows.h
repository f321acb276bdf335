// What the result list shows for one query of the sample service (tools/sample-service),
// as a user makes it in the window on either system: 北京 to 上海 on 17 May, every train
// class and stop kind, no train picked. The counts depend on the day only, so the rows
// are the same at any time of day.
#pragma once

#include <string>
#include <vector>

inline constexpr int kSampleQueryMonth = 5;
inline constexpr int kSampleQueryDay = 17;
inline constexpr const char* kSampleQueryDeparture = "北京";  // UTF-8
inline constexpr const char* kSampleQueryArrival = "上海";

// Columns 0 to 14 of each row, in UTF-8: the row number, the train, the two stations,
// departure, arrival and travel time, and the counts of the eight classes.
const std::vector<std::vector<std::string>>& SampleQueryRows();
