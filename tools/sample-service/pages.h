// The pages the sample service answers with, each built from the request's values.
#pragma once

#include <optional>
#include <set>
#include <string>

#include "form.h"
#include "timetable.h"

// What a remaining-ticket query asks for, read from its form.
struct TicketQuery {
  int month = 0;
  int day = 0;
  std::string from;  // UTF-8 station names
  std::string to;
  std::string trainCode;  // empty: every train of the pair
  std::string stopKind;   // rFlag: "1" all, "2" passing, "3" starting, "4" ending,
                          // "5" both
  std::set<TrainKind> kinds;
};
// The query that a form asks for; nothing when the form lacks one of the fields that
// the program always sends or holds one that asks for no answer (a month and day that are no date
// of the timetable's year, an unknown stop kind or passenger type); `problem` then names it.
std::optional<TicketQuery> ReadTicketQuery(const Form& form, std::string& problem);
// Checks the travel date that the lookups send in the field `key`: the timetable's
// year, then the two-digit month and day of a date in it ("20100201").
void CheckLookupDate(const Form& form, const char* key, std::string& problem);

// The frame page of a remaining-ticket query: the update time and one row call per train,
// its counts as they stand at `minuteOfHour` (0 to 59) of the local clock.
std::string TicketFramePage(const TicketQuery& query, int minuteOfHour);
// The <complete> list of stations whose initials begin with `input` (any case).
std::string StationNamesXml(const std::string& input);
// The <complete> list of the trains between two stations, each with its route.
std::string TrainListXml(const std::string& from, const std::string& to);

// Today's weather across the country, small enough for a 790 x 160 browser area.
std::string NationalWeatherPage();
// A forecast for the city named by GBK bytes; a page saying so when there is none.
std::string CityWeatherPage(const std::string& cityGbk);
// The maker's home page that the banner opens.
std::string HomePage();

// The remaining count of one class of one train on a day: fixed for the same
// month, day, train and class, and 0 now and then.
int RemainingTickets(int month, int day, const std::string& trainCode, SeatClass seatClass);

// Returned tickets: a class sold out on a train has 2 tickets again in minutes 10 to 14 of
// every quarter hour, the same for every client. The count shown at `minuteOfHour`.
int ShownTickets(int remaining, int minuteOfHour);
// The minute of the hour on the local clock: the system's, or the time of day that
// FixServiceClock set.
int ServiceMinuteOfHour();
// Makes the service's pages follow the local time of day `hour`:`minute` from now on,
// instead of the system's clock. Called before any request is served.
void FixServiceClock(int hour, int minute);
