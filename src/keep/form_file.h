// The last form kept between runs, in a file beside the settings file: the stations, the
// travel day, the stop kind and the class boxes (not the train picked, nor the passenger
// type), and the stations used last. Written whole whenever a query is answered and when
// the program ends, read at start.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/local_clock.h"
#include "query/ticket_reply.h"

// The file's name in the settings folder.
extern const char* const kFormFileName;

// The most stations remembered as used last.
constexpr std::size_t kRecentStations = 5;

struct KeptForm {
  // month, day, year, departure, arrival, stopKinds and classes; the rest is not kept.
  TicketQueryForm form;
  std::vector<Text> recentStations;  // newest first, at most kRecentStations, none twice
};

// Puts `station` first among `recent`, taking it out where it was and the oldest out past
// kRecentStations. An empty station changes nothing.
void UseRecentStation(std::vector<Text>& recent, const Text& station);

// The day the kept form asks for as of `today`: its own, unless that has passed (or is no
// day), then today.
LocalDate KeptTravelDay(const TicketQueryForm& form, const LocalDate& today);

std::string FormText(const KeptForm& kept);

struct ReadForm {
  std::optional<KeptForm> kept;  // none when the file is missing or not taken
  std::string problem;           // why it was not taken, in English; empty when it was
};
// The form of a file's text; a text that is not such a file or a damaged one gives a
// problem and no form.
ReadForm ParseFormText(const std::string& bytes);
// Reads the file at `path`, as ReadWatchesFile reads its file; each problem starts with the
// path.
ReadForm ReadFormFile(const std::string& path);
bool WriteFormFile(const std::string& path, const KeptForm& kept);
