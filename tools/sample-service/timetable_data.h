// The raw tables behind timetable.h, kept as data in timetable_data.cpp.
#pragma once

#include <vector>

#include "timetable.h"

// One stop as a timetable prints it: "HH:MM" times, "" where there is none.
struct PrintedStop {
  const char* station;
  const char* arrive;
  const char* depart;
};

// A train as printed, and its return working: the same route backwards with the
// same running and standing times, leaving its first station at `returnDeparts`.
struct PrintedTrain {
  const char* code;
  unsigned seats;
  std::vector<PrintedStop> stops;
  const char* returnCode;
  const char* returnDeparts;
};

extern const std::vector<Station> kStationTable;
extern const std::vector<PrintedTrain> kTrainTable;
