/*
 * Turns the last form and the recent stations into a kept text and back, and picks the travel day
 * a restored form asks for. Writing runs from WriteFormFile through FormText to KeptText; reading
 * runs from ReadFormFile through ParseFormText and ReadKeptText to FormOf, which finds fields by
 * position. FormText and FormOf therefore have to agree on field order and count. Reading is all
 * or nothing: one bad field leaves no form, only a problem message.
 */
#include "keep/form_file.h"

#include <algorithm>
#include <cstdio>

#include "keep/kept_text.h"
#include "keep/watch_file.h"
#include "platform/kept_file.h"

const char* const kFormFileName = "form";

namespace {

const char* const kFirstLine = "Quenlor form 1";
const char* const kDropped = "; the form starts empty";

// The length is checked beside the value because the text itself goes into the form: with `high`
// 12, "07" passes while "7", "00" and "13" do not.
bool TwoDigits(const Text& text, int high) {
  return text.size() == 2 && NumberOf(text, 1, high).has_value();
}

bool Before(const LocalDate& a, const LocalDate& b) {
  if (a.year != b.year) return a.year < b.year;
  if (a.month != b.month) return a.month < b.month;
  return a.day < b.day;
}

// `month` has to be 1 to 12, as it indexes the table. February has 29 days in 2000 by the 400
// rule, but 28 in 1900.
int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

std::optional<KeptForm> FormOf(const std::vector<std::vector<Text>>& records) {
  if (records.empty() || records.size() > 2) return std::nullopt;
  const std::vector<Text>& form = records[0];
  if (form.size() != 8 || form[0] != "form") return std::nullopt;
  const std::optional<int> year = NumberOf(form[1], 0, 9999);
  const auto stopKinds = BitsOf<5>(form[6]);
  const auto classes = BitsOf<7>(form[7]);
  if (!year || !TwoDigits(form[2], 12) || !TwoDigits(form[3], 31) || !stopKinds || !classes)
    return std::nullopt;
  KeptForm kept;
  kept.form.year = *year;
  kept.form.month = form[2];
  kept.form.day = form[3];
  kept.form.departure = form[4];
  kept.form.arrival = form[5];
  kept.form.stopKinds = *stopKinds;
  kept.form.classes = *classes;
  if (records.size() == 2) {
    const std::vector<Text>& recent = records[1];
    // Index 0 exists because ReadKeptText gives even an empty line one field; the + 1 allows for
    // the label.
    if (recent[0] != "recent" || recent.size() > kRecentStations + 1) return std::nullopt;
    for (std::size_t i = 1; i < recent.size(); ++i) {
      if (recent[i].empty()) return std::nullopt;
      kept.recentStations.push_back(recent[i]);
    }
  }
  return kept;
}

}  // namespace

void UseRecentStation(std::vector<Text>& recent, const Text& station) {
  if (station.empty()) return;
  // Removing before inserting keeps a station from standing twice: using C on A B C D E gives C A
  // B D E, and using F gives F A B C D.
  recent.erase(std::remove(recent.begin(), recent.end(), station), recent.end());
  recent.insert(recent.begin(), station);
  if (recent.size() > kRecentStations) recent.resize(kRecentStations);
}

LocalDate KeptTravelDay(const TicketQueryForm& form, const LocalDate& today) {
  const int month = static_cast<int>(TextToNumber(form.month));
  const int day = static_cast<int>(TextToNumber(form.day));
  // The month's range is tested before DaysInMonth is called, which would otherwise index outside
  // its table.
  if (form.year == 0 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(form.year, month))
    return today;
  const LocalDate kept{form.year, month, day};
  return Before(kept, today) ? today : kept;
}

std::string FormText(const KeptForm& kept) {
  const TicketQueryForm& form = kept.form;
  std::vector<std::vector<Text>> records = {{"form", std::to_string(form.year), form.month,
                                             form.day, form.departure, form.arrival,
                                             BitsText(form.stopKinds), BitsText(form.classes)}};
  std::vector<Text> recent = {"recent"};
  // FormOf refuses the whole text over one station too many, so this cap keeps a longer list from
  // costing the form.
  for (std::size_t i = 0; i < kept.recentStations.size() && i < kRecentStations; ++i)
    recent.push_back(kept.recentStations[i]);
  records.push_back(std::move(recent));
  return KeptText(kFirstLine, records);
}

ReadForm ParseFormText(const std::string& bytes) {
  ReadForm out;
  const KeptRecords text = ReadKeptText(bytes, kFirstLine);
  if (text.problem == KeptTextProblem::kNotOurs) {
    out.problem = std::string("is not a form file of this program") + kDropped;
  } else if (text.problem == KeptTextProblem::kDamaged) {
    // A line number is known only for damage to the text itself; a field that FormOf refuses is
    // reported without one.
    out.problem = "line " + std::to_string(text.line) + " is damaged" + kDropped;
  } else if (!(out.kept = FormOf(text.records))) {
    out.problem = std::string("is damaged") + kDropped;
  }
  return out;
}

ReadForm ReadFormFile(const std::string& path) {
  ReadForm out;
  if (path.empty()) return out;
  const KeptFileBytes file = ReadKeptFile(path, kLargestKeptFile);
  if (file.state == KeptFileState::kMissing) return out;
  if (file.state == KeptFileState::kRead) {
    out = ParseFormText(file.bytes);
  } else {
    out.problem = KeptFileTrouble(file, kLargestKeptFile, "a form file") + kDropped;
  }
  if (!out.problem.empty()) out.problem = path + ": " + out.problem;
  return out;
}

bool WriteFormFile(const std::string& path, const KeptForm& kept) {
  return WriteKeptFile(path, FormText(kept));
}
