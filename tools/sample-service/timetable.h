// The sample service's railway: its stations with their pinyin initials and its
// timetable of trains, each with its stops and the seat and berth classes it carries.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The year of the timetable: every row of a ticket page is dated in it, and the dates
// that a query may ask about are the days of this year.
constexpr int kTimetableYear = 2010;
// The number of days of `month` (1 to 12) in `year`, by the Gregorian calendar.
int DaysInMonth(int year, int month);

// Seat and berth classes, in the order of the count columns of a ticket row.
enum SeatClass : int {
  kHardSeat,       // 硬座
  kSoftSeat,       // 软座
  kHardSleeper,    // 硬卧
  kSoftSleeper,    // 软卧
  kFirstClass,     // 一等座
  kSecondClass,    // 二等座
  kDeluxeSleeper,  // 高级软卧
  kStanding,       // 无座
  kSeatClassCount
};

// Class masks as the railway abbreviates the classes; a train's seats are their union.
constexpr unsigned YZ = 1u << kHardSeat;
constexpr unsigned RZ = 1u << kSoftSeat;
constexpr unsigned YW = 1u << kHardSleeper;
constexpr unsigned RW = 1u << kSoftSleeper;
constexpr unsigned ZY = 1u << kFirstClass;
constexpr unsigned ZE = 1u << kSecondClass;
constexpr unsigned GR = 1u << kDeluxeSleeper;
constexpr unsigned WZ = 1u << kStanding;

// The train classes a query can ask for, told apart by the train number's first letter.
enum class TrainKind { kExpress, kDirectExpress, kMultipleUnit, kFast, kOrdinary, kExtra };
TrainKind KindOf(std::string_view trainCode);

struct Station {
  const char* name;      // UTF-8
  const char* initials;  // upper-case pinyin initials, one letter per syllable
};

// Times are minutes after midnight of the day the train leaves its first station, so
// they keep growing along the route; -1 where the train does not arrive (first stop)
// or does not leave (last stop).
struct Stop {
  std::string station;
  int arrive;
  int depart;
};

struct Train {
  std::string code;  // the train number: T1, Z13, D31, K599, 1461, L201
  unsigned seats;    // union of the class masks above
  std::vector<Stop> stops;
};

// One train between two of its stops: indexes into train->stops, from before to.
struct Leg {
  const Train* train;
  std::size_t from;
  std::size_t to;
};

// The station table, in the order suggestions list them.
const std::vector<Station>& Stations();
// The whole timetable: every train of the data table and its return working.
const std::vector<Train>& Timetable();

// Stations whose initials begin with `prefix` (upper case), those whose initials are
// exactly `prefix` first, then in table order; at most `limit`.
std::vector<const Station*> StationsByInitials(std::string_view prefix, std::size_t limit);
// Every train that calls at `from` and later at `to`, by departure time at `from`.
std::vector<Leg> TrainsBetween(std::string_view from, std::string_view to);
// Names of timetable stations missing from the station table (empty when coherent).
std::vector<std::string> StationsMissingFromTable();

// "HH:MM" of a timetable time, the day dropped.
std::string ClockText(int minutes);
// "HH:MM" of a duration in minutes, hours not wrapped.
std::string DurationText(int minutes);
