#include "query/ticket_reply.h"

#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "net/service_text.h"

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
Text VisiblePart(std::string_view field) {
  const auto* s = reinterpret_cast<const unsigned char*>(field.data());
  std::size_t from = 0;
  for (;;) {
    const void* hit = std::memchr(s + from, '^', field.size() - from);
    if (hit == nullptr) return Text(field);
    const std::size_t caret = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - s);
    if (TextStartsCharacter(field, from, caret)) return Text(field.substr(0, caret));
    from = caret + 1;  // the second byte of a character; the next one starts after it
  }
}

// ---- The walk over the reply --------------------------------------------------------
//
// The reply is walked once, from stop to stop: a stop is a byte that may begin something
// the cut looks for (the update marker, the quote after it, a commented-out call, a row
// call, the end of the script, a comma), and which of them the walk stops at depends on
// what it still looks for. Bytes between stops are only passed over. A stop that is the
// second byte of a character is passed over too.

// The bytes the walk stops at, at most kMaxStops of them; with SSE2 also each byte
// repeated over sixteen lanes, unused slots repeating the first byte.
constexpr std::size_t kMaxStops = 6;
struct Stops {
  std::array<unsigned char, kMaxStops> bytes{};
  std::size_t count = 0;
#if defined(__SSE2__)
  __m128i lanes[kMaxStops] = {};
#endif
};

void AddStop(Stops& stops, unsigned char byte) {
  stops.bytes[stops.count++] = byte;
#if defined(__SSE2__)
  for (std::size_t k = 0; k < kMaxStops; ++k)
    stops.lanes[k] = _mm_set1_epi8(static_cast<char>(stops.bytes[k < stops.count ? k : 0]));
#endif
}

// The position of the first byte at or after `from` that is one of `stops`, or `n`.
// Sixteen bytes are compared at a time where SSE2 is there (every 64-bit x86), one at a
// time elsewhere and for the last few bytes.
std::size_t NextStop(const unsigned char* s, std::size_t from, std::size_t n, const Stops& stops) {
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i* lanes = stops.lanes;
  static_assert(kMaxStops == 6);
  for (; i + 16 <= n; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i hit = _mm_or_si128(
        _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(block, lanes[0]), _mm_cmpeq_epi8(block, lanes[1])),
            _mm_or_si128(_mm_cmpeq_epi8(block, lanes[2]), _mm_cmpeq_epi8(block, lanes[3]))),
        _mm_or_si128(_mm_cmpeq_epi8(block, lanes[4]), _mm_cmpeq_epi8(block, lanes[5])));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
#endif
  for (; i < n; ++i) {
    for (std::size_t k = 0; k < stops.count; ++k)
      if (s[i] == stops.bytes[k]) return i;
  }
  return n;
}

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

// Room for one more row in a result, its ID set: the place of its kTicketRowCells cells.
Text* NewRow(TicketReply& cut, int id) {
  TicketRow& row = cut.rows.emplace_back();
  row.id = id;
  return row.cells.data();
}
Text* NewRow(TicketTable& cut, int id) {
  const std::size_t at = cut.cells.size();
  cut.cells.resize(at + kTicketTableWidth);
  cut.cells[at] = std::to_string(id);
  return cut.cells.data() + at + 1;
}

void DropRows(TicketReply& cut) {
  cut.rows = {};
}
void DropRows(TicketTable& cut) {
  cut.cells = {};
}

// The row of the current call, from its fields 3 to 16.
template <typename Cut>
void AddRow(RowWalk& walk, const unsigned char* s, Cut& cut) {
  Text* cells = NewRow(cut, walk.call);
  for (std::size_t column = 0; column < kTicketRowCells; ++column) {
    ShownField& field = walk.shown[column];
    std::string_view bytes(reinterpret_cast<const char*>(s) + field.begin, field.end - field.begin);
    if (!field.joined.empty()) {
      field.joined.append(bytes);
      bytes = field.joined;
    }
    // Train number and the two stations, then the times and the seat counts.
    // A time or a seat count: the field without its leading and trailing spaces.
    cells[column] = column < 3 ? VisiblePart(bytes) : TextTrim(bytes);
  }
}

// A comma at `at` ends the current field; the 18th gives the call its row.
template <typename Cut>
void EndField(RowWalk& walk, const unsigned char* s, std::size_t at, Cut& cut) {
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
template <typename Cut>
void EndCall(RowWalk& walk, const unsigned char* s, std::size_t at, bool last, Cut& cut) {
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

// The walk over the whole reply, into either form of the result.
template <typename Cut>
void CutReply(const Text& reply, Cut& cut) {
  static const Text updateMarker = "本次信息更新时间为"_gbk;
  const auto* s = reinterpret_cast<const unsigned char*>(reply.data());
  const std::size_t n = reply.size();
  const auto updateLead = static_cast<unsigned char>(updateMarker[0]);

  // The update time: the bytes after the first update marker up to the next quote.
  enum class UpdateStage { kMarker, kQuote, kDone } update = UpdateStage::kMarker;
  std::size_t timeBegin = 0;
  RowWalk rows;

  // What the walk looks for decides where it stops; the stops are set anew when that
  // changes.
  Stops stops;
  int lookingFor = -1;
  std::size_t walk = 0;  // a character start; every stop before it is dealt with
  while (walk < n) {
    const bool counting = rows.stage == BlockStage::kInCalls && rows.separators < kFieldsOfRow;
    const int now = static_cast<int>(update) * 8 + static_cast<int>(rows.stage) * 2 + counting;
    if (now != lookingFor) {
      lookingFor = now;
      stops = Stops();
      if (update == UpdateStage::kMarker) AddStop(stops, updateLead);
      if (update == UpdateStage::kQuote) AddStop(stops, '"');
      if (rows.stage != BlockStage::kClosed) {
        AddStop(stops, '/');
        AddStop(stops, 'p');
      }
      if (rows.stage == BlockStage::kInCalls) AddStop(stops, '<');
      if (counting) AddStop(stops, ',');
    }
    if (stops.count == 0) break;

    const std::size_t at = NextStop(s, walk, n, stops);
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
        cut.updateTime.assign(reply, timeBegin, at - timeBegin);
        update = UpdateStage::kDone;
      }
    } else if (rows.stage == BlockStage::kClosed) {
      // Only the update time is still looked for.
    } else if (byte == '/') {
      const std::size_t end = CommentedCallEnd(s, n, at);
      if (end != Text::npos) {
        CutOut(rows, s, at, end);
        next = end;
      }
    } else if (byte == 'p') {
      const std::size_t end = MarkerEnd(s, n, at, kRowCall);
      if (end != Text::npos) {
        const bool first = rows.stage == BlockStage::kBeforeFirstCall;
        if (!first) EndCall(rows, s, at, /*last=*/false, cut);
        rows.stage = BlockStage::kInCalls;
        BeginCall(rows, end, first);
        next = end;
      }
    } else if (byte == '<') {
      const std::size_t end = MarkerEnd(s, n, at, kScriptEnd);
      if (end != Text::npos) {
        EndCall(rows, s, at, /*last=*/true, cut);
        rows.stage = BlockStage::kClosed;
        next = end;
      }
    } else if (byte == ',') {
      EndField(rows, s, at, cut);
    }
    walk = next;
  }

  // Without the end of the script after the first call there is no block of rows.
  if (rows.stage != BlockStage::kClosed) {
    DropRows(cut);
    cut.rowCalls = 0;
  }
}

}  // namespace

TicketReply CutTicketReply(const Text& reply) {
  TicketReply cut;
  CutReply(reply, cut);
  return cut;
}

TicketTable CutTicketTable(const Text& reply) {
  TicketTable cut;
  CutReply(reply, cut);
  return cut;
}

bool HasUpdateTimeMarker(const Text& reply) {
  static const Text marker = "本次信息更新时间为"_gbk;
  return TextFind(reply, marker) > 0;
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
