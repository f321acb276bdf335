// Builds the timetable from its printed form and answers the service's questions
// about it: which trains run between two stations, which stations match initials.
#include "timetable.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "timetable_data.h"

namespace {

constexpr int kDay = 24 * 60;

int ParseClock(const char* text) {
  int hours = 0, minutes = 0;
  if (text == nullptr || std::sscanf(text, "%d:%d", &hours, &minutes) != 2) return -1;
  return hours * 60 + minutes;
}

// A printed train with its times laid out along the route: each time that reads
// earlier than the time before it belongs to a later day.
Train FromPrinted(const PrintedTrain& printed) {
  Train train{printed.code, printed.seats, {}};
  int previous = 0, day = 0;
  auto along = [&](const char* clock) {
    int minutes = ParseClock(clock);
    if (minutes < 0) return -1;
    if (minutes + day < previous) day += kDay;
    previous = minutes + day;
    return previous;
  };
  for (const PrintedStop& stop : printed.stops) {
    int arrive = along(stop.arrive);
    int depart = along(stop.depart);
    train.stops.push_back({stop.station, arrive, depart});
  }
  return train;
}

// The same route run backwards: every run between two stops and every stand at a
// stop keeps its length, and the train leaves its new first station at `departs`.
Train ReturnWorking(const Train& outward, const char* code, const char* departs) {
  Train back{code, outward.seats, {}};
  const auto& stops = outward.stops;
  int clock = ParseClock(departs);
  for (std::size_t k = stops.size(); k-- > 0;) {
    const Stop& stop = stops[k];
    bool first = k + 1 == stops.size(), last = k == 0;
    if (!first) clock += stops[k + 1].arrive - stop.depart;  // the run from the stop before
    int arrive = first ? -1 : clock;
    if (!first && !last) clock += stop.depart - stop.arrive;  // the stand at this stop
    int depart = last ? -1 : clock;
    back.stops.push_back({stop.station, arrive, depart});
  }
  return back;
}

std::vector<Train> BuildTimetable() {
  std::vector<Train> trains;
  for (const PrintedTrain& printed : kTrainTable) {
    trains.push_back(FromPrinted(printed));
    trains.push_back(ReturnWorking(trains.back(), printed.returnCode, printed.returnDeparts));
  }
  return trains;
}

}  // namespace

int DaysInMonth(int year, int month) {
  if (month == 2) {
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 29 : 28;
  }
  return month == 4 || month == 6 || month == 9 || month == 11 ? 30 : 31;
}

TrainKind KindOf(std::string_view trainCode) {
  switch (trainCode.empty() ? '\0' : trainCode.front()) {
    case 'T':
      return TrainKind::kExpress;
    case 'Z':
      return TrainKind::kDirectExpress;
    case 'D':
      return TrainKind::kMultipleUnit;
    case 'K':
      return TrainKind::kFast;
    case 'L':
      return TrainKind::kExtra;
    default:
      return TrainKind::kOrdinary;
  }
}

const std::vector<Station>& Stations() {
  return kStationTable;
}

const std::vector<Train>& Timetable() {
  static const std::vector<Train> trains = BuildTimetable();
  return trains;
}

std::vector<const Station*> StationsByInitials(std::string_view prefix, std::size_t limit) {
  std::vector<const Station*> exact, longer;
  if (prefix.empty()) return exact;
  for (const Station& station : kStationTable) {
    std::string_view initials = station.initials;
    if (initials == prefix) {
      exact.push_back(&station);
    } else if (initials.starts_with(prefix)) {
      longer.push_back(&station);
    }
  }
  exact.insert(exact.end(), longer.begin(), longer.end());
  if (exact.size() > limit) exact.resize(limit);
  return exact;
}

std::vector<Leg> TrainsBetween(std::string_view from, std::string_view to) {
  std::vector<Leg> legs;
  for (const Train& train : Timetable()) {
    const auto& stops = train.stops;
    auto at = [&](std::string_view name, std::size_t start) {
      for (std::size_t k = start; k < stops.size(); ++k) {
        if (stops[k].station == name) return k;
      }
      return stops.size();
    };
    std::size_t boarding = at(from, 0);
    if (boarding + 1 >= stops.size()) continue;  // not calling there, or only arriving
    std::size_t alighting = at(to, boarding + 1);
    if (alighting < stops.size()) legs.push_back({&train, boarding, alighting});
  }
  std::stable_sort(legs.begin(), legs.end(), [](const Leg& a, const Leg& b) {
    return a.train->stops[a.from].depart % kDay < b.train->stops[b.from].depart % kDay;
  });
  return legs;
}

std::vector<std::string> StationsMissingFromTable() {
  std::set<std::string_view> known;
  for (const Station& station : kStationTable) known.insert(station.name);
  std::vector<std::string> missing;
  for (const Train& train : Timetable()) {
    for (const Stop& stop : train.stops) {
      if (!known.contains(stop.station)) missing.push_back(train.code + " " + stop.station);
    }
  }
  return missing;
}

std::string ClockText(int minutes) {
  char text[8];
  minutes = ((minutes % kDay) + kDay) % kDay;
  std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60, minutes % 60);
  return text;
}

std::string DurationText(int minutes) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60, minutes % 60);
  return text;
}
