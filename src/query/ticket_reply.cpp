#include "query/ticket_reply.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "net/service_bounds.h"
#include "net/service_text.h"
#include "platform/byte_scan.h"

namespace {

// A row call needs this many comma-separated fields to give a row; fields 3 to 16 are
// the ones it shows.
constexpr std::size_t kFieldsOfRow = 18;
constexpr std::size_t kFirstShownField = 3;
constexpr std::size_t kLastShownField = kFirstShownField + kTicketRowCells - 1;

// The markers of the rows. A commented-out call is taken out of the reply before the
// rows are read, so bytes on both sides of one may join into a marker or a field.
constexpr std::string_view kRowCall = "parent.mygrid.addRow";
constexpr std::string_view kCommentedRowCall = "//parent.mygrid.addRow";
constexpr std::string_view kScriptEnd = "</script>";

const Text& FullWidthLeftParenthesis() {
  static const Text text = "（"_gbk;
  return text;
}

bool IsHigh(unsigned char byte) {
  return byte >= 0x80;
}

// Length of the character at `i` of `n` bytes: two for a byte of 0x80 or above with a
// byte after it, one otherwise.
std::size_t CharLength(const unsigned char* s, std::size_t n, std::size_t i) {
  return (IsHigh(s[i]) && i + 1 < n) ? 2 : 1;
}

// The train number or a station of a field: the bytes before its first "^", the whole
// field when it has none.
std::string_view VisiblePart(std::string_view field) {
  const auto* s = reinterpret_cast<const unsigned char*>(field.data());
  std::size_t from = 0;
  for (;;) {
    const void* hit = std::memchr(s + from, '^', field.size() - from);
    if (hit == nullptr) return field;
    const std::size_t caret = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - s);
    if (TextStartsCharacter(field, from, caret)) return field.substr(0, caret);
    from = caret + 1;  // the second byte of a character; the next one starts after it
  }
}

// A time or a seat count: the field without its leading and trailing spaces, kept to the
// length of a service's text. Of a long field only what is kept is copied: its leading
// spaces are passed over, and the trailing ones taken off what is kept.
Text TrimmedCell(std::string_view field) {
  if (field.size() <= kLongestServiceText) return TextTrim(field);
  std::size_t from = 0;  // always a character start
  while (from < field.size()) {
    if (field[from] == ' ') {
      ++from;
    } else if (from + 1 < field.size() && static_cast<unsigned char>(field[from]) == 0xA1 &&
               static_cast<unsigned char>(field[from + 1]) == 0xA1) {
      from += 2;  // the full-width space
    } else {
      break;
    }
  }
  return TextTrim(BoundedServiceText(field.substr(from), ServiceTextKind::kCell));
}

// ---- The walk over the reply --------------------------------------------------------
//
// The reply is walked once, from stop to stop: a stop is a byte that may begin something
// the cut looks for (the update marker, the quote after it, a commented-out call, a row
// call, the end of the script, a comma), and which of them the walk stops at depends on
// what it still looks for. Bytes between stops are only passed over. A stop that is the
// second byte of a character is passed over too.

bool BytesAt(const unsigned char* s, std::size_t n, std::size_t at, std::string_view marker) {
  return n - at >= marker.size() && std::memcmp(s + at, marker.data(), marker.size()) == 0;
}

// The end of the commented-out call that begins at the character start `at`, or npos.
std::size_t CommentedCallEnd(const unsigned char* s, std::size_t n, std::size_t at) {
  return BytesAt(s, n, at, kCommentedRowCall) ? at + kCommentedRowCall.size() : Text::npos;
}

// The end of `marker` beginning at the character start `at` of the reply with its
// commented-out calls taken out, or npos: the marker's bytes may have a commented-out
// call between them.
std::size_t MarkerEnd(const unsigned char* s, std::size_t n, std::size_t at,
                      std::string_view marker) {
  std::size_t i = at;
  for (std::size_t k = 0; k < marker.size();) {
    if (i >= n) return Text::npos;
    if (s[i] == '/') {
      const std::size_t end = CommentedCallEnd(s, n, i);
      if (end != Text::npos) {
        i = end;
        continue;
      }
    }
    if (s[i] != static_cast<unsigned char>(marker[k])) return Text::npos;
    ++i;
    ++k;
  }
  return i;
}

// A field that a row would show: `joined` followed by the reply's bytes from `begin` to
// `end`. `joined` holds the field's bytes in front of commented-out calls inside it, and
// is empty for a field without one.
struct ShownField {
  std::size_t begin = 0;
  std::size_t end = 0;
  Text joined;
};

enum class BlockStage { kBeforeFirstCall, kInCalls, kClosed };

// Where the walk stands in the rows: the current row call and its fields.
struct RowWalk {
  BlockStage stage = BlockStage::kBeforeFirstCall;
  int call = 0;                // number of the current row call, from 1
  std::size_t separators = 0;  // commas of the current call so far, counted up to 18
  std::size_t runBegin = 0;    // where the current field's bytes since its last cut-out begin
  bool fieldHasBytes = false;  // whether the current field has bytes before `runBegin`
  std::array<ShownField, kTicketRowCells> shown;
  const Text* onlyTrain = nullptr;  // when set, the rows of other trains are not kept
};

bool IsShown(std::size_t field) {
  return field >= kFirstShownField && field <= kLastShownField;
}

// A new call whose bytes begin at `at`. The first call's bytes begin with the last ten
// bytes of its marker, so it is never empty.
void BeginCall(RowWalk& walk, std::size_t at, bool first) {
  ++walk.call;
  walk.separators = 0;
  walk.runBegin = at;
  walk.fieldHasBytes = first;
}

// A commented-out call from `from` to `to`: the current field goes on behind it.
void CutOut(RowWalk& walk, const unsigned char* s, std::size_t from, std::size_t to) {
  if (walk.stage != BlockStage::kInCalls || walk.separators >= kFieldsOfRow) return;
  if (from > walk.runBegin) walk.fieldHasBytes = true;
  const std::size_t field = walk.separators + 1;
  if (IsShown(field)) {
    walk.shown[field - kFirstShownField].joined.append(
        reinterpret_cast<const char*>(s) + walk.runBegin, from - walk.runBegin);
  }
  walk.runBegin = to;
}

// The row of the current call, from its fields 3 to 16: its ID and its cells at the end of
// the table.
// The cell of a shown field.
Text CellOf(ShownField& field, std::size_t column, const unsigned char* s) {
  std::string_view bytes(reinterpret_cast<const char*>(s) + field.begin, field.end - field.begin);
  if (!field.joined.empty()) {
    field.joined.append(bytes);
    bytes = field.joined;
  }
  // Train number and the two stations, then the times and the seat counts.
  // A time or a seat count: the field without its leading and trailing spaces.
  // Either kept to the length of a service's text.
  return column < 3 ? BoundedServiceText(VisiblePart(bytes), ServiceTextKind::kCell)
                    : TrimmedCell(bytes);
}

void AddRow(RowWalk& walk, const unsigned char* s, TicketTable& cut) {
  Text train = CellOf(walk.shown[0], 0, s);
  if (walk.onlyTrain != nullptr && train != *walk.onlyTrain) return;
  const std::size_t at = cut.cells.size();
  cut.cells.resize(at + kTicketTableWidth);
  cut.cells[at] = std::to_string(walk.call);
  Text* cells = cut.cells.data() + at + 1;
  cells[0] = std::move(train);
  for (std::size_t column = 1; column < kTicketRowCells; ++column)
    cells[column] = CellOf(walk.shown[column], column, s);
}

// A comma at `at` ends the current field; the 18th gives the call its row.
void EndField(RowWalk& walk, const unsigned char* s, std::size_t at, TicketTable& cut) {
  const std::size_t field = walk.separators + 1;
  if (IsShown(field)) {
    walk.shown[field - kFirstShownField].begin = walk.runBegin;
    walk.shown[field - kFirstShownField].end = at;
  }
  ++walk.separators;
  if (walk.separators == kFieldsOfRow) {
    AddRow(walk, s, cut);
    return;
  }
  walk.runBegin = at + 1;
  walk.fieldHasBytes = false;
  if (IsShown(field + 1)) walk.shown[field + 1 - kFirstShownField].joined.clear();
}

// The current call ends at `at`, before the next call or, as the `last`, before the end of
// the script. Seventeen commas and bytes after the last give the 18 fields of a row. The
// last call counts only when it is not empty.
void EndCall(RowWalk& walk, const unsigned char* s, std::size_t at, bool last, TicketTable& cut) {
  const bool rest = walk.fieldHasBytes || at > walk.runBegin;
  if (walk.separators == kFieldsOfRow - 1 && rest) AddRow(walk, s, cut);
  const bool empty = walk.separators == 0 && !rest;
  cut.rowCalls = (last && empty) ? walk.call - 1 : walk.call;
}

}  // namespace

Text TrainCodeOfEntry(const Text& entry) {
  const Text& parenthesis = FullWidthLeftParenthesis();
  if (TextFind(entry, parenthesis) < 0) return entry;
  return TextBetween(entry, 1, std::nullopt, std::nullopt, parenthesis, 0);
}

Text StopKindFlag(const std::array<bool, 5>& stopKinds) {
  // 全部, 始发, 终到, 始发终到, 过路.
  static constexpr const char* kFlags[] = {"1", "3", "4", "5", "2"};
  for (std::size_t i = 0; i < stopKinds.size(); ++i) {
    if (stopKinds[i]) return kFlags[i];
  }
  return "1";
}

Text ClassParameters(const std::array<bool, 7>& classes) {
  static constexpr const char* kParameters[] = {
      "&name_ckball=value_ckball",
      "&tFlagT=T",
      "&tFlagZ=Z",
      "&tFlagDC=DC",
      "&tFlagK=K",
      "&tFlagPK=PK",
      "&tFlagQT=QT",
  };
  Text parameters;
  for (std::size_t i = 0; i < classes.size(); ++i) {
    if (classes[i]) parameters += kParameters[i];
  }
  return parameters;
}

Text TicketQueryBody(const TicketQueryForm& form) {
  Text body = "lx=" + form.passengerType;
  body += "&nmonth3=" + form.month;
  body += "&nmonth3_new_value=true&nday3=" + form.day;
  body += "&nday3_new_value=false&startStation_ticketLeft=" + UrlEncodeUtf8(form.departure);
  body += "&startStation_ticketLeft_new_value=false&arriveStation_ticketLeft=" +
          UrlEncodeUtf8(form.arrival);
  body += "&arriveStation_ticketLeft_new_value=false&trainCode=" +
          UrlEncodeUtf8(TrainCodeOfEntry(form.trainEntry));
  body += "&trainCode_new_value=true&rFlag=" + StopKindFlag(form.stopKinds);
  body += ClassParameters(form.classes);
  return body;
}

namespace {

// The update time: the bytes after the first update marker up to the next quote.
enum class UpdateStage { kMarker, kQuote, kDone };

// What the walk still looks for, which alone decides the bytes it stops at.
struct Sought {
  UpdateStage update = UpdateStage::kMarker;
  BlockStage rows = BlockStage::kBeforeFirstCall;
  bool commas = false;  // those of a call whose 18 fields have not all come yet
  bool operator==(const Sought&) const = default;
};

Sought SoughtNow(UpdateStage update, const RowWalk& rows) {
  return {update, rows.stage, rows.stage == BlockStage::kInCalls && rows.separators < kFieldsOfRow};
}

// The bytes that may begin what `sought` names; `updateLead` is the update marker's first.
ScanBytes StopsOf(const Sought& sought, unsigned char updateLead) {
  ScanBytes stops;
  if (sought.update == UpdateStage::kMarker) AddScanByte(stops, updateLead);
  if (sought.update == UpdateStage::kQuote) AddScanByte(stops, '"');
  if (sought.rows != BlockStage::kClosed) {
    AddScanByte(stops, '/');
    AddScanByte(stops, 'p');
  }
  if (sought.rows == BlockStage::kInCalls) AddScanByte(stops, '<');
  if (sought.commas) AddScanByte(stops, ',');
  return stops;
}

// A stop of the rows at the character start `at`, before the block of rows is closed: a
// commented-out call, a row call, the end of the script or a comma, or none of them. Where
// the walk goes on: past what was found, `next` when nothing was.
std::size_t RowStop(RowWalk& rows, const unsigned char* s, std::size_t n, std::size_t at,
                    std::size_t next, TicketTable& cut) {
  switch (s[at]) {
    case '/': {
      const std::size_t end = CommentedCallEnd(s, n, at);
      if (end == Text::npos) return next;
      CutOut(rows, s, at, end);
      return end;
    }
    case 'p': {
      const std::size_t end = MarkerEnd(s, n, at, kRowCall);
      if (end == Text::npos) return next;
      const bool first = rows.stage == BlockStage::kBeforeFirstCall;
      if (!first) EndCall(rows, s, at, /*last=*/false, cut);
      rows.stage = BlockStage::kInCalls;
      BeginCall(rows, end, first);
      return end;
    }
    case '<': {
      const std::size_t end = MarkerEnd(s, n, at, kScriptEnd);
      if (end == Text::npos) return next;
      EndCall(rows, s, at, /*last=*/true, cut);
      rows.stage = BlockStage::kClosed;
      return end;
    }
    case ',':
      EndField(rows, s, at, cut);
      return next;
    default:
      return next;
  }
}

}  // namespace

namespace {

// The most rows `reply` can give: a row comes from a row call of at least 18 fields.
std::size_t MostRows(std::string_view reply) {
  constexpr std::size_t kShortestRowCall = kRowCall.size() + kFieldsOfRow - 1;
  std::size_t calls = 0;
  for (std::size_t at = reply.find(kRowCall); at != std::string_view::npos;
       at = reply.find(kRowCall, at + kRowCall.size()))
    ++calls;
  return std::min(calls, reply.size() / kShortestRowCall);
}

TicketTable Cut(std::string_view reply, const Text* onlyTrain) {
  static const Text updateMarker = "本次信息更新时间为"_gbk;
  const auto* s = reinterpret_cast<const unsigned char*>(reply.data());
  const std::size_t n = reply.size();
  const auto updateLead = static_cast<unsigned char>(updateMarker[0]);

  TicketTable cut;
  // Room for the rows at once, so that a long table is not moved from block to block as it
  // grows (the old block and the new one held together): as many as there are row calls,
  // at most as many as the reply's bytes could make. Room never written takes no memory.
  if (onlyTrain == nullptr) cut.cells.reserve(MostRows(reply) * kTicketTableWidth);
  UpdateStage update = UpdateStage::kMarker;
  std::size_t timeBegin = 0;
  RowWalk rows;
  rows.onlyTrain = onlyTrain;

  // The stops are set anew whenever what the walk looks for changes.
  ScanBytes stops;
  std::optional<Sought> stopsFor;
  std::size_t walk = 0;  // a character start; every stop before it is dealt with
  while (walk < n) {
    const Sought sought = SoughtNow(update, rows);
    if (stopsFor != sought) {
      stopsFor = sought;
      stops = StopsOf(sought, updateLead);
    }
    if (stops.count == 0) break;

    const std::size_t at = FindScanByte(s, walk, n, stops);
    if (at >= n) break;
    if (!TextStartsCharacter(reply, walk, at)) {
      walk = at + 1;  // the second byte of a character; the next one starts after it
      continue;
    }
    const unsigned char byte = s[at];
    std::size_t next = at + CharLength(s, n, at);
    if (update == UpdateStage::kMarker && byte == updateLead) {
      if (BytesAt(s, n, at, updateMarker)) {
        update = UpdateStage::kQuote;
        timeBegin = at + updateMarker.size();
      }
    } else if (update == UpdateStage::kQuote && byte == '"') {
      if (at >= timeBegin) {
        cut.updateTime = BoundedServiceText(reply.substr(timeBegin, at - timeBegin),
                                            ServiceTextKind::kUpdateTime);
        update = UpdateStage::kDone;
      }
    } else if (rows.stage != BlockStage::kClosed) {
      next = RowStop(rows, s, n, at, next, cut);
    }
    walk = next;
  }

  // Without the end of the script after the first call there is no block of rows.
  if (rows.stage != BlockStage::kClosed) {
    cut.cells = {};
    cut.rowCalls = 0;
  }
  return cut;
}

}  // namespace

TicketTable CutTicketTable(std::string_view reply) {
  return Cut(reply, nullptr);
}

TicketTable CutTicketRowsOfTrain(std::string_view reply, const Text& trainCode) {
  return Cut(reply, &trainCode);
}

bool HasUpdateTimeMarker(std::string_view reply) {
  static const Text marker = "本次信息更新时间为"_gbk;
  // The first place where the marker's bytes begin a character; where they begin with the
  // second byte of one, the next character starts after that byte.
  std::size_t known = 0;  // a character start at or before every place still to be tried
  for (std::size_t at = reply.find(marker); at != std::string_view::npos;
       at = reply.find(marker, known)) {
    if (TextStartsCharacter(reply, known, at)) return true;
    known = at + 1;
  }
  return false;
}

Text TicketInformationLine(int year, const Text& month, const Text& day, const Text& departure,
                           const Text& arrival, int rowCalls) {
  static const Text date = "日期："_gbk;
  static const Text semicolon = "；"_gbk;
  static const Text arrow = "→"_gbk;
  static const Text tail = "列车过路车余票信息"_gbk;
  static const Text count = "条："_gbk;
  return date + std::to_string(year) + month + day + semicolon + departure + arrow + arrival +
         tail + std::to_string(rowCalls) + count;
}
