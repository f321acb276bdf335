/*
 * Saves the watches that have not ended as one record each and rebuilds them at reading.
 * WriteWatchesFile goes through WatchesText and RecordOf to KeptText; ReadWatchesFile goes through
 * ParseWatchesText and ReadKeptText to WatchOf, which checks a record's fields before building a
 * watch from them. RecordOf and WatchOf share a fixed field order. A single refused record empties
 * the whole result, so a caller gets either the full list or a problem message, not a part of the
 * list.
 */
#include "keep/watch_file.h"

#include <cstdio>

#include "keep/kept_text.h"
#include "platform/kept_file.h"

const char* const kWatchesFileName = "watches";

namespace {

const char* const kFirstLine = "Quenlor watches 1";
// Has to equal the number of fields RecordOf writes, label included; WatchOf refuses a record of
// any other length.
constexpr std::size_t kFields = 15;

Text DayText(const LocalDate& day) {
  char text[16];
  // Zero padding puts the dashes at positions 4 and 7, where DayOf looks for them: 1 February 2010
  // becomes "2010-02-01".
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year, day.month, day.day);
  return text;
}

std::optional<LocalDate> DayOf(const Text& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const std::optional<int> year = NumberOf(text.substr(0, 4), 1, 9999);
  const std::optional<int> month = NumberOf(text.substr(5, 2), 1, 12);
  const std::optional<int> day = NumberOf(text.substr(8, 2), 1, 31);
  if (!year || !month || !day) return std::nullopt;
  return LocalDate{*year, *month, *day};
}

bool TwoDigits(const Text& text, int high) {
  return text.size() == 2 && NumberOf(text, 1, high).has_value();
}

// Fields carry no names, so a change of order here needs the same change to the indexes in
// WatchOf. The watch's state is left out, and a restored watch starts from the defaults.
std::vector<Text> RecordOf(const WatchedTrain& watch) {
  const TicketQueryForm& form = watch.form;
  return {"watch",
          watch.trainCode,
          watch.departure,
          watch.arrival,
          DayText(watch.travelDay),
          form.passengerType,
          form.month,
          form.day,
          std::to_string(form.year),
          form.departure,
          form.arrival,
          BitsText(form.stopKinds),
          BitsText(form.classes),
          BitsText(watch.wish.classes),
          std::to_string(watch.wish.least)};
}

std::optional<WatchedTrain> WatchOf(const std::vector<Text>& record) {
  // The length test stands first because the fixed indexes below rely on it.
  if (record.size() != kFields || record[0] != "watch" || record[1].empty()) return std::nullopt;
  const Text& type = record[5];
  if (type != "00" && type != "0X" && type != "0M") return std::nullopt;
  const std::optional<LocalDate> day = DayOf(record[4]);
  const std::optional<int> year = NumberOf(record[8], 0, 9999);
  const auto stopKinds = BitsOf<5>(record[11]);
  const auto classes = BitsOf<7>(record[12]);
  const auto wished = BitsOf<kWatchedClassCount>(record[13]);
  const std::optional<int> least = NumberOf(record[14], kFewestWatchedTickets, kMostWatchedTickets);
  if (!day || !year || !stopKinds || !classes || !wished || !least || !TwoDigits(record[6], 12) ||
      !TwoDigits(record[7], 31))
    return std::nullopt;
  WatchedTrain watch;
  watch.trainCode = record[1];
  watch.departure = record[2];
  watch.arrival = record[3];
  watch.travelDay = *day;
  watch.form.passengerType = type;
  watch.form.month = record[6];
  watch.form.day = record[7];
  watch.form.year = *year;
  watch.form.departure = record[9];
  watch.form.arrival = record[10];
  // The record has no field of its own for the form's train entry, so the watch's train code fills
  // it.
  watch.form.trainEntry = watch.trainCode;
  watch.form.stopKinds = *stopKinds;
  watch.form.classes = *classes;
  watch.wish.classes = *wished;
  watch.wish.least = *least;
  return watch;
}

}  // namespace

std::string WatchesText(const WatchBoard& board) {
  std::vector<std::vector<Text>> records;
  // An ended watch is dropped here, so it does not come back at the next start.
  for (const WatchedTrain& watch : board.watches)
    if (watch.state != WatchState::kEnded) records.push_back(RecordOf(watch));
  return KeptText(kFirstLine, records);
}

KeptWatches ParseWatchesText(const std::string& bytes) {
  KeptWatches out;
  const KeptRecords text = ReadKeptText(bytes, kFirstLine);
  if (text.problem == KeptTextProblem::kNotOurs) {
    out.problem = "is not a watches file of this program; no watches are restored";
    return out;
  }
  const auto damaged = [&](int line) {
    out.watches.clear();
    out.problem = "line " + std::to_string(line) + " is damaged; no watches are restored";
    return out;
  };
  if (text.problem == KeptTextProblem::kDamaged) return damaged(text.line);
  // Too many records refuse the file as a whole instead of keeping the first kMostWatches. The
  // count is tested before WatchOf runs, so it is reported ahead of a bad field.
  if (text.records.size() > kMostWatches) {
    out.problem =
        "holds more than " + std::to_string(kMostWatches) + " watches; no watches are restored";
    return out;
  }
  for (std::size_t i = 0; i < text.records.size(); ++i) {
    std::optional<WatchedTrain> watch = WatchOf(text.records[i]);
    if (!watch) return damaged(static_cast<int>(i) + 2);
    out.watches.push_back(std::move(*watch));
  }
  return out;
}

KeptWatches ReadWatchesFile(const std::string& path) {
  KeptWatches out;
  if (path.empty()) return out;
  const KeptFileBytes file = ReadKeptFile(path, kLargestKeptFile);
  // Returns before a message is built, so a start without a watches file reports no problem.
  if (file.state == KeptFileState::kMissing) return out;
  if (file.state == KeptFileState::kRead) {
    out = ParseWatchesText(file.bytes);
  } else {
    out.problem =
        KeptFileTrouble(file, kLargestKeptFile, "a watches file") + "; no watches are restored";
  }
  // The parser's messages and the file errors both lack the path, so it is put in front once,
  // here.
  if (!out.problem.empty()) out.problem = path + ": " + out.problem;
  return out;
}

bool WriteWatchesFile(const std::string& path, const WatchBoard& board) {
  return WriteKeptFile(path, WatchesText(board));
}
