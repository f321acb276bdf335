/*
 * Builds the bodies of the service's answers as whole strings: the ticket frame with its grid
 * script, the XML option lists and the weather pages. No figure is stored. Ticket counts and
 * weather are drawn from hashes of the date and the train or city, so the same question gets the
 * same answer for as long as the date and the clock's minute stand. A ticket request goes through
 * ReadTicketQuery first, and TicketFramePage relies on the date and choices it has checked. The
 * checks share one problem string, and an empty one means that all is well so far. The only state
 * that changes is the fixed clock, set before the service starts.
 */
#include "pages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>

namespace {

// FNV-1a over the bytes of `text`, continuing from `hash`, with a final scramble so
// that texts differing in their last byte differ in every bit.
std::uint32_t Mix(std::string_view text, std::uint32_t hash = 2166136261u) {
  for (unsigned char byte : text) {
    // Unsigned arithmetic wraps at 32 bits, which the hash relies on. Passing an earlier result as
    // `hash` chains texts: WeatherOf continues from the city's hash with the date.
    hash ^= byte;
    hash *= 16777619u;
  }
  // A multiplication carries differences only towards the higher bits, so the shifts bring them
  // back down to the low bits that the callers' remainders depend on.
  hash ^= hash >> 16;
  hash *= 0x85ebca6bu;
  hash ^= hash >> 13;
  hash *= 0xc2b2ae35u;
  hash ^= hash >> 16;
  return hash;
}

// The local calendar time of `when`, through each system's thread-safe call.
std::tm LocalTime(std::time_t when) {
  // Zeroed first, so that the fields are defined whatever the call fills in.
  std::tm local{};
#ifdef _WIN32
  // Microsoft's call takes the result first and the time second, the reverse of localtime_r.
  localtime_s(&local, &when);
#else
  localtime_r(&when, &local);
#endif
  return local;
}

// Pads with a zero but never cuts: 7 gives "07" and 123 stays "123". The buffer has room for any
// 32-bit int.
std::string TwoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

const char* InitialsOf(const std::string& station) {
  // Built once, on the first call, which the language guards against threads arriving together.
  // The map holds pointers to the station table's texts, not copies, so that table must stay in
  // place. For a repeated name the first entry wins.
  static const std::map<std::string, const char*> initials = [] {
    std::map<std::string, const char*> byName;
    for (const Station& s : Stations()) byName.emplace(s.name, s.initials);
    return byName;
  }();
  auto found = initials.find(station);
  return found == initials.end() ? "" : found->second;
}

// Judges a leg by whether it boards at the train's first stop and alights at its last. On a train
// of five stops, a leg from 0 to 4 passes kinds 3, 4 and 5 but not 2, and a leg from 1 to 3 passes
// only 2 of these. Kind 1 falls through to the end and keeps every leg.
bool KeepsStopKind(const Leg& leg, const std::string& stopKind) {
  bool starts = leg.from == 0;
  bool ends = leg.to + 1 == leg.train->stops.size();
  if (stopKind == "3") return starts;
  if (stopKind == "4") return ends;
  if (stopKind == "5") return starts && ends;
  if (stopKind == "2") return !starts && !ends;  // passing through both stations
  return true;
}

// The railway's own number of a train: bureau digits, the train number padded to
// eight characters, and a version.
std::string InternalCode(const std::string& trainCode) {
  // The size is compared before subtracting because an unsigned difference would wrap to a huge
  // count for a code longer than eight. "T15" gets five zeros and becomes "2400000T150A".
  std::string padded = std::string(trainCode.size() < 8 ? 8 - trainCode.size() : 0, '0');
  return "24" + padded + trainCode + "0A";
}

// The time of day FixServiceClock set, as minutes since midnight; -1 for the system's clock.
int fixedMinutes = -1;

// One row call's arguments: 18 comma-separated fields, none holding a comma.
// The counts are those of `countsDay`, which an out-of-date copy of a row takes from
// the day before, as shown at `minuteOfHour`.
std::string RowFields(int rowId, const Leg& leg, int month, int day, int countsDay,
                      int minuteOfHour) {
  const Train& train = *leg.train;
  const Stop& boarding = train.stops[leg.from];
  const Stop& alighting = train.stops[leg.to];
  // Fields 1 to 8; a caret joins the parts inside one field. The seat classes add eight more, and
  // the internal code and the date make 18.
  std::string fields = std::to_string(rowId) + ",1," + train.code + "^" + InternalCode(train.code) +
                       "^0," + boarding.station + "^" + InitialsOf(boarding.station) + "," +
                       alighting.station + "^" + InitialsOf(alighting.station) + "," +
                       ClockText(boarding.depart) + "," + ClockText(alighting.arrive) + "," +
                       DurationText(alighting.arrive - boarding.depart);
  for (int c = 0; c < kSeatClassCount; ++c) {
    auto seatClass = static_cast<SeatClass>(c);
    fields += ",";
    // Bit c of the train's seats tells whether it carries class c. A class it lacks shows "--",
    // which is different from 0, a class that is sold out.
    fields += (train.seats & (1u << c)) != 0
                  ? std::to_string(ShownTickets(
                        RemainingTickets(month, countsDay, train.code, seatClass), minuteOfHour))
                  : "--";
  }
  // The date is always the day asked about, even in a stale row whose counts come from
  // `countsDay`.
  fields += "," + InternalCode(train.code) + "," + std::to_string(kTimetableYear) +
            TwoDigits(month) + TwoDigits(day);
  return fields;
}

const char* const kMonthNames[12] = {"January",   "February", "March",    "April",
                                     "May",       "June",     "July",     "August",
                                     "September", "October",  "November", "December"};

// Notes a problem unless `month` and `day` are a date of the timetable's year, naming
// the month's field for a month that does not exist and else the day's field.
void CheckDate(int month, int day, const char* monthKey, const char* dayKey, std::string& problem) {
  // An earlier problem stands, and after one the numbers may not have been read at all.
  if (!problem.empty()) return;
  // The month has to be checked first: the day count and the index into the month names both need
  // 1 to 12.
  if (month < 1 || month > 12) {
    NoteProblem(problem, monthKey, "no month " + std::to_string(month) + " in a year (1 to 12)");
    return;
  }
  const int days = DaysInMonth(kTimetableYear, month);
  if (day < 1 || day > days) {
    // For 31 April the text says that April has no day 31 (1 to 30).
    NoteProblem(problem, dayKey,
                std::string(kMonthNames[month - 1]) + " " + std::to_string(kTimetableYear) +
                    " has no day " + std::to_string(day) + " (1 to " + std::to_string(days) + ")");
  }
}

// Each pair is the option's value and then its visible text, both escaped here, so callers pass
// them raw. An empty list still gives a complete document with no options.
std::string OptionsXml(const std::vector<std::pair<std::string, std::string>>& options) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<complete>\n";
  for (const auto& [value, text] : options) {
    xml += "<option value=\"" + HtmlEscape(value) + "\">" + HtmlEscape(text) + "</option>\n";
  }
  xml += "</complete>\n";
  return xml;
}

// WeatherOf picks by remainder of the size, so adding or reordering entries changes the weather of
// every city. It also looks for 雨 and 雪 inside these names to fit the sky to the temperature.
const std::array<const char*, 10> kSkies = {"晴",   "多云", "阴",       "小雨",     "阵雨",
                                            "中雨", "小雪", "晴转多云", "多云转阴", "雾"};
const std::array<const char*, 8> kWinds = {"北风", "东北风", "东风", "东南风",
                                           "南风", "西南风", "西风", "西北风"};

// A city's climate: the yearly mean temperature and how far January and July lie
// below and above it.
struct Climate {
  const char* city;
  int mean;
  int swing;
};
// Names must match exactly, in UTF-8; any other spelling gets a made-up climate. 北京 with mean 12
// and swing 16 runs from -4 in mid-January to 28 in mid-July.
const Climate kClimates[] = {
    {"北京", 12, 16},  {"天津", 12, 16}, {"上海", 17, 12}, {"南京", 16, 13},    {"杭州", 17, 12},
    {"广州", 22, 8},   {"深圳", 23, 7},  {"长沙", 17, 12}, {"武汉", 17, 13},    {"郑州", 15, 14},
    {"西安", 14, 13},  {"成都", 16, 10}, {"重庆", 18, 11}, {"昆明", 15, 5},     {"沈阳", 8, 19},
    {"哈尔滨", 5, 22}, {"长春", 6, 21},  {"兰州", 10, 14}, {"乌鲁木齐", 7, 19}, {"拉萨", 8, 9},
    {"海口", 24, 5},   {"三亚", 26, 3},  {"济南", 14, 15}, {"石家庄", 13, 15},  {"南昌", 18, 12},
};

// A made-up day of weather for a city, fixed for the same city and date: the season
// from the city's climate (a made-up one for a city not in the table), the rest from
// the name and the date.
struct Weather {
  std::string sky;
  int low;
  int high;
  std::string wind;
};

Weather WeatherOf(std::string_view city, int dayOffset) {
  std::uint32_t hash = Mix(city);
  // A city outside the table gets a mean of 8 to 22 and a swing of 6 to 17, taken from its name
  // alone and so the same on every day.
  Climate climate{"", 8 + static_cast<int>(hash % 15), 6 + static_cast<int>((hash >> 8) % 12)};
  for (const Climate& known : kClimates) {
    if (city == known.city) climate = known;
  }
  // Reads the system's clock; the time set by FixServiceClock does not move the weather.
  std::time_t when = std::time(nullptr) + static_cast<std::time_t>(dayOffset) * 86400;
  const std::tm local = LocalTime(when);
  // Coldest in mid-January, warmest in mid-July.
  double season = -std::cos(2 * 3.14159265 * (local.tm_yday - 15) / 365.0);
  int middle = climate.mean + static_cast<int>(std::lround(climate.swing * season));
  // The day of the year stays below 1000, so each date has its own number: 2 January 2025 is 125 *
  // 1000 + 1 = 125001. Continuing from the city's hash gives cities different weather on the same
  // day.
  std::uint32_t daily = Mix(std::to_string(local.tm_year * 1000 + local.tm_yday), hash);
  // The figures read one hash at different shifts, so that they do not move in step. The low lies
  // 4 to 1 degrees under the middle and the high 3 to 7 above it, so the low is always the
  // smaller.
  int low = middle - 4 + static_cast<int>(daily % 4);
  int high = middle + 3 + static_cast<int>((daily >> 8) % 5);
  std::string sky = kSkies[(daily >> 4) % kSkies.size()];
  // Rain turns to snow at a low of 0 or less and snow to rain from 3 up; at 1 or 2 either may
  // stand.
  if (low <= 0 && sky.find("雨") != std::string::npos) sky = "小雪";
  if (low >= 3 && sky.find("雪") != std::string::npos) sky = "小雨";
  const char* strength[] = {"微风", "3-4级", "3-4级", "4-5级"};
  std::string force = strength[(daily >> 20) % 4];
  // A breeze is shown without a direction; a stronger wind has one put before its force.
  std::string wind = force == "微风" ? force : kWinds[(daily >> 16) % kWinds.size()] + force;
  return {sky, low, high, wind};
}

std::string Degrees(const Weather& w) {
  return std::to_string(w.low) + "～" + std::to_string(w.high) + "℃";
}

// Puts the title in as it is, so a caller must escape any text from a request first. The body is
// left open for the caller to close.
std::string PageHead(const std::string& title) {
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title +
         "</title>\n<style>body{margin:4px 8px;font:12px sans-serif;color:#223}"
         "h1{font-size:14px;margin:2px 0 4px;color:#245}table{border-collapse:collapse}"
         "td,th{padding:1px 8px;text-align:left}th{color:#567;font-weight:normal}"
         "p{margin:4px 0}</style></head>\n<body>\n";
}

}  // namespace

std::optional<TicketQuery> ReadTicketQuery(const Form& form, std::string& problem) {
  TicketQuery query;
  // Only checked; the value is not kept, since no page depends on it.
  FieldOneOf(form, "lx", {"00", "0X", "0M"}, problem);
  query.month = NumberField(form, "nmonth3", 2, problem);
  query.day = NumberField(form, "nday3", 2, problem);
  CheckDate(query.month, query.day, "nmonth3", "nday3", problem);
  query.from = RequiredField(form, "startStation_ticketLeft", problem);
  query.to = RequiredField(form, "arriveStation_ticketLeft", problem);
  query.trainCode = RequiredField(form, "trainCode", problem);
  query.stopKind = FieldOneOf(form, "rFlag", {"1", "2", "3", "4", "5"}, problem);
  if (!problem.empty()) return std::nullopt;
  const std::pair<const char*, TrainKind> flags[] = {
      {"tFlagT", TrainKind::kExpress},       {"tFlagZ", TrainKind::kDirectExpress},
      {"tFlagDC", TrainKind::kMultipleUnit}, {"tFlagK", TrainKind::kFast},
      {"tFlagPK", TrainKind::kOrdinary},     {"tFlagQT", TrainKind::kExtra}};
  for (const auto& [key, kind] : flags) {
    // The presence of the flag is what counts, not its value. With no flag at all the set stays
    // empty and TicketFramePage lists no train.
    if (form.contains(key)) query.kinds.insert(kind);
  }
  return query;
}

// Only checks the date: the callers want to know whether a problem was noted, and their lists do
// not vary by day.
void CheckLookupDate(const Form& form, const char* key, std::string& problem) {
  std::string date = RequiredField(form, key, problem);
  if (!problem.empty()) return;
  const std::string year = std::to_string(kTimetableYear);
  // The length and the digits are settled here, so that the substr and stoi calls below cannot
  // throw.
  bool shaped = date.size() == year.size() + 4 && date.starts_with(year) &&
                std::all_of(date.begin(), date.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!shaped) {
    NoteProblem(problem, key, "not " + year + " followed by a two-digit month and day");
    return;
  }
  const std::size_t at = year.size();
  // Month and day share one field, so the same key is named for either. An ending of 0230 is read
  // as month 2, day 30, and refused.
  CheckDate(std::stoi(date.substr(at, 2)), std::stoi(date.substr(at + 2, 2)), key, key, problem);
}

int RemainingTickets(int month, int day, const std::string& trainCode, SeatClass seatClass) {
  // The largest count of each class, in the order of SeatClass.
  static constexpr std::array<int, kSeatClassCount> kMost = {600, 80, 300, 60, 150, 600, 12, 400};
  // The slashes keep dates apart: without them 1/11 and 11/1 would both begin with 111.
  std::uint32_t hash = Mix(std::to_string(month) + "/" + std::to_string(day) + "/" + trainCode +
                           "/" + std::to_string(static_cast<int>(seatClass)));
  if (hash % 7 == 0) return 0;
  // The added 1 makes the maximum itself possible. A hash of 100 leaves 2 on division by 7, so the
  // class is not sold out; 100 >> 3 is 12, which modulo 601 gives 12 tickets.
  return static_cast<int>((hash >> 3) % static_cast<std::uint32_t>(kMost[seatClass] + 1));
}

// A sold-out class shows two returned tickets in the last five minutes of each quarter of an hour:
// at minute 27, 27 % 15 is 12, so 2 is shown, and at minute 31 it is 0 again. Other counts pass
// unchanged.
int ShownTickets(int remaining, int minuteOfHour) {
  constexpr int kReturned = 2;
  const int minuteOfQuarter = minuteOfHour % 15;
  return remaining == 0 && minuteOfQuarter >= 10 ? kReturned : remaining;
}

int ServiceMinuteOfHour() {
  // A clock fixed at 14:25 is held as 865, and 865 % 60 gives back 25.
  if (fixedMinutes >= 0) return fixedMinutes % 60;
  return LocalTime(std::time(nullptr)).tm_min;
}

void FixServiceClock(int hour, int minute) {
  // A plain int that the workers read without a lock, so it must be set before serving begins, as
  // main does while reading its arguments. The caller checks the ranges.
  fixedMinutes = hour * 60 + minute;
}

// The script acts on the grid of the page that holds this frame: it clears the old rows, adds one
// call for each train kept, then has the grid set its sizes.
std::string TicketFramePage(const TicketQuery& query, int minuteOfHour) {
  // The figures are refreshed once an hour; which hour is fixed for the day asked about.
  int hour = 6 + static_cast<int>(Mix(std::to_string(query.month * 100 + query.day)) % 16);
  std::string updated = "本次信息更新时间为" + TwoDigits(hour) + ":00";
  std::string page =
      "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
      "<title>余票查询</title>\n</head>\n<body>\n<div class=\"tip\" title=\"" +
      updated + "\">" + updated +
      "，余票数据仅供参考。</div>\n<script type=\"text/javascript\">\n" +
      "parent.mygrid.clearAll();\n";
  int rows = 0;
  for (const Leg& leg : TrainsBetween(query.from, query.to)) {
    // An empty train code accepts every train. Rows are numbered after all three filters, so the
    // numbers run from 1 without gaps.
    if (!query.trainCode.empty() && leg.train->code != query.trainCode) continue;
    if (!KeepsStopKind(leg, query.stopKind)) continue;
    if (!query.kinds.contains(KindOf(leg.train->code))) continue;
    ++rows;
    page += "parent.mygrid.addRow(" +
            RowFields(rows, leg, query.month, query.day, query.day, minuteOfHour) + ");\n";
    // Every fourth row is followed by the stale copy of it from the day before,
    // commented out, as the grid's page generator leaves them.
    if (rows % 4 == 0) {
      // On the first of a month the day before is passed as 0. That works because `countsDay` only
      // goes into the text that RemainingTickets hashes and is never looked up in a calendar.
      page += "//parent.mygrid.addRow(" +
              RowFields(rows, leg, query.month, query.day, query.day - 1, minuteOfHour) + ");\n";
    }
  }
  page += "parent.mygrid.setSizes();\n</script>\n";
  if (rows == 0) page += "<p>没有找到符合条件的列车。</p>\n";
  page += "</body>\n</html>\n";
  return page;
}

std::string StationNamesXml(const std::string& input) {
  std::string prefix = input;
  for (char& c : prefix) {
    // Changes ASCII letters only, whatever the locale, and leaves the bytes of other characters
    // alone.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  std::vector<std::pair<std::string, std::string>> options;
  for (const Station* station : StationsByInitials(prefix, 20)) {
    options.emplace_back(station->name, station->name);
  }
  return OptionsXml(options);
}

std::string TrainListXml(const std::string& from, const std::string& to) {
  std::vector<std::pair<std::string, std::string>> options;
  for (const Leg& leg : TrainsBetween(from, to)) {
    const Train& train = *leg.train;
    // The value is the bare train code, while the text names the ends of the train's whole run,
    // not the two stations asked about.
    options.emplace_back(train.code, train.code + "（" + train.stops.front().station + "－" +
                                         train.stops.back().station + "）");
  }
  return OptionsXml(options);
}

std::string NationalWeatherPage() {
  std::time_t now = std::time(nullptr);
  const std::tm local = LocalTime(now);
  // One column per city and one line per kind of figure, so that the whole page
  // fits a browser area of 790 x 160.
  const char* cities[] = {"北京", "上海", "广州", "长沙", "武汉", "西安", "成都", "哈尔滨"};
  // Four table rows grow side by side, one cell per city in each pass, and are closed when the
  // page is joined.
  std::string names = "<tr><th></th>", skies = "<tr><th>天气</th>", degrees = "<tr><th>气温</th>",
              winds = "<tr><th>风力</th>";
  for (const char* city : cities) {
    Weather w = WeatherOf(city, 0);
    names += "<td><b>" + std::string(city) + "</b></td>";
    skies += "<td>" + w.sky + "</td>";
    degrees += "<td>" + Degrees(w) + "</td>";
    winds += "<td>" + w.wind + "</td>";
  }
  // tm_mon counts from 0, hence the 1 added.
  return PageHead("全国天气") + "<h1>全国主要城市天气 " + std::to_string(local.tm_mon + 1) + "月" +
         std::to_string(local.tm_mday) + "日</h1>\n<table>\n" + names + "</tr>\n" + skies +
         "</tr>\n" + degrees + "</tr>\n" + winds +
         "</tr>\n</table>\n<p>以上为今日白天至夜间预报，出行请留意天气变化。</p>\n</body></html>\n";
}

std::string CityWeatherPage(const std::string& cityGbk) {
  if (cityGbk.empty()) {
    return PageHead("城市天气") + "<p>请输入要查询的城市名称。</p>\n</body></html>\n";
  }
  // The name arrives as GBK bytes, while the climate table and the page are UTF-8. Bytes that
  // cannot be converted get a page asking the user to check the name, not an error status.
  std::optional<std::string> city = Utf8FromGbk(cityGbk);
  if (!city) {
    return PageHead("城市天气") + "<p>无法识别城市名称，请检查后重新查询。</p>\n</body></html>\n";
  }
  // The escaped name is for the title and heading only. WeatherOf gets the plain one, which has to
  // match the climate table and give the same hash as on the national page.
  std::string name = HtmlEscape(*city);
  std::string page = PageHead(name + "天气预报") + "<h1>" + name +
                     " 天气预报</h1>\n<table>\n<tr><th></th><th>天气</th><th>气温</th>"
                     "<th>风向风力</th></tr>\n";
  const char* days[] = {"今天", "明天", "后天"};
  // `d` is both the index of the label and the number of days from today.
  for (int d = 0; d < 3; ++d) {
    Weather w = WeatherOf(*city, d);
    page += "<tr><td>" + std::string(days[d]) + "</td><td>" + w.sky + "</td><td>" + Degrees(w) +
            "</td><td>" + w.wind + "</td></tr>\n";
  }
  page += "</table>\n</body></html>\n";
  return page;
}

std::string HomePage() {
  return PageHead("Quenlor") +
         "<h1>Quenlor 余票查询</h1>\n<p>查询火车余票、车次与沿途天气的桌面小工具。</p>\n"
         "</body></html>\n";
}
