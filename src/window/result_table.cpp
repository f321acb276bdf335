#include "window/result_table.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string_view>

namespace {

// What a cell is sorted by: its group first (the service's words, the numbers, cells of
// no recognised form, empty cells), then its leading letters, its number and the rest. Where
// a column has no letters, the number is packed into the rank with the group.
struct SortKey {
  std::int64_t rank = 0;
  std::string_view letters;
  std::int64_t number = 0;
  std::string_view rest;
};

// Numbers are kept within this size, positive or negative, so that they pack under the group.
constexpr std::int64_t kLargestNumber = (std::int64_t{1} << 40) - 1;

// A key whose number goes into its rank.
SortKey MakeKey(int group, std::int64_t number = 0, std::string_view rest = {}) {
  return SortKey{(std::int64_t{group} << 42) + (std::int64_t{1} << 41) + number, {}, 0, rest};
}

// A key whose letters come before its number.
SortKey LetteredKey(int group, std::string_view letters, std::int64_t number,
                    std::string_view rest) {
  SortKey key = MakeKey(group, 0, rest);
  key.letters = letters;
  key.number = number;
  return key;
}

// The full order, for keys with letters (train numbers).
bool LessByLetters(const SortKey& a, const SortKey& b) {
  if (a.rank != b.rank) return a.rank < b.rank;
  if (const int c = a.letters.compare(b.letters); c != 0) return c < 0;
  if (a.number != b.number) return a.number < b.number;
  return a.rest < b.rest;
}

// The same where no key has letters or a number of its own.
bool LessByRank(const SortKey& a, const SortKey& b) {
  if (a.rank != b.rank) return a.rank < b.rank;
  return a.rest < b.rest;
}

// The groups in their first order.
constexpr int kWordAvailable = 0;  // "有": some left, more than the service counts
constexpr int kRecognised = 1;
constexpr int kWordNone = 2;         // "无"
constexpr int kWordNoSuchClass = 3;  // "--"
constexpr int kWordStar = 4;         // "*"
constexpr int kUnrecognised = 5;
constexpr int kEmpty = 6;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Reads the digits of `text` from `at` on into `number`, moving `at` past them; false when
// there is none. Numbers too long for the key are kept at their greatest value.
bool ReadDigits(std::string_view text, std::size_t& at, std::int64_t& number) {
  const std::size_t start = at;
  number = 0;
  for (; at < text.size() && IsDigit(text[at]); ++at) {
    number = std::min(kLargestNumber, number * 10 + (text[at] - '0'));
  }
  return at > start;
}

SortKey Unrecognised(std::string_view cell) {
  return MakeKey(kUnrecognised, 0, cell);
}

// A decimal number; `sign` -1 puts the greatest first.
SortKey NumberKey(std::string_view cell, int sign = 1) {
  std::size_t at = 0;
  std::int64_t number = 0;
  if (!ReadDigits(cell, at, number) || at != cell.size()) return Unrecognised(cell);
  return MakeKey(kRecognised, sign * number);
}

SortKey TrainNumberKey(std::string_view cell) {
  std::size_t at = 0;
  while (at < cell.size() && IsLetter(cell[at])) ++at;
  const std::string_view letters = cell.substr(0, at);
  std::int64_t number = 0;
  if (!ReadDigits(cell, at, number)) return Unrecognised(cell);
  return LetteredKey(kRecognised, letters, number, cell.substr(at));
}

// "HH:MM" (hours of any length): minutes.
SortKey ClockKey(std::string_view cell) {
  std::size_t at = 0;
  std::int64_t hours = 0, minutes = 0;
  if (!ReadDigits(cell, at, hours) || at >= cell.size() || cell[at] != ':') {
    return Unrecognised(cell);
  }
  ++at;
  if (!ReadDigits(cell, at, minutes) || at != cell.size()) return Unrecognised(cell);
  return MakeKey(kRecognised, hours * 60 + minutes);
}

SortKey TicketCountKey(std::string_view cell) {
  static const Text kAvailable = "有"_gbk;
  static const Text kNone = "无"_gbk;
  if (cell == kAvailable) return MakeKey(kWordAvailable);
  if (cell == kNone) return MakeKey(kWordNone);
  if (cell == "--") return MakeKey(kWordNoSuchClass);
  if (cell == "*") return MakeKey(kWordStar);
  return NumberKey(cell, -1);  // the most tickets first
}

SortKey KeyOf(std::string_view cell, CellOrder order) {
  if (cell.empty()) return MakeKey(kEmpty);
  switch (order) {
    case CellOrder::Bytes:
      return MakeKey(kRecognised, 0, cell);
    case CellOrder::Number:
      return NumberKey(cell);
    case CellOrder::TrainNumber:
      return TrainNumberKey(cell);
    case CellOrder::Clock:
      return ClockKey(cell);
    case CellOrder::TicketCount:
      return TicketCountKey(cell);
  }
  return Unrecognised(cell);
}

}  // namespace

CellOrder ResultColumnOrder(int column) {
  // ID, 车次, 发站, 到站, 发时, 到时, 历时, then the eight seat and berth classes.
  static constexpr CellOrder kColumns[] = {
      CellOrder::Number, CellOrder::TrainNumber, CellOrder::Bytes, CellOrder::Bytes,
      CellOrder::Clock,  CellOrder::Clock,       CellOrder::Clock,
  };
  if (column < 0) return CellOrder::Bytes;
  if (column < static_cast<int>(std::size(kColumns))) return kColumns[column];
  return CellOrder::TicketCount;
}

std::vector<int> SortedRowOrder(const std::vector<Text>& cells, CellOrder order, bool descending) {
  std::vector<SortKey> keys;
  keys.reserve(cells.size());
  for (const Text& cell : cells) keys.push_back(KeyOf(cell, order));
  std::vector<int> rows(cells.size());
  std::iota(rows.begin(), rows.end(), 0);
  const auto sortBy = [&](auto less) {
    if (descending) {
      std::stable_sort(rows.begin(), rows.end(),
                       [&](int a, int b) { return less(keys[b], keys[a]); });
    } else {
      std::stable_sort(rows.begin(), rows.end(),
                       [&](int a, int b) { return less(keys[a], keys[b]); });
    }
  };
  if (order == CellOrder::TrainNumber) {
    sortBy(LessByLetters);
  } else {
    sortBy(LessByRank);
  }
  return rows;
}

void PutRowsInOrder(std::vector<Text>& cells, std::size_t width, const std::vector<int>& order) {
  const std::size_t rows = order.size();
  if (width == 0 || cells.size() != rows * width) return;
  std::vector<bool> seen(rows, false);
  for (const int from : order) {
    if (from < 0 || static_cast<std::size_t>(from) >= rows || seen[from]) return;
    seen[from] = true;
  }
  // Each cycle of the order is followed once: the first row of the cycle is held aside, every
  // other row moves into the place it goes to, and the held row into the last place.
  std::vector<bool> placed(rows, false);
  std::vector<Text> held(width);
  for (std::size_t start = 0; start < rows; ++start) {
    if (placed[start]) continue;
    std::size_t to = start;
    std::move(cells.begin() + static_cast<std::ptrdiff_t>(start * width),
              cells.begin() + static_cast<std::ptrdiff_t>((start + 1) * width), held.begin());
    for (;;) {
      placed[to] = true;
      const std::size_t from = static_cast<std::size_t>(order[to]);
      if (from == start) break;
      std::move(cells.begin() + static_cast<std::ptrdiff_t>(from * width),
                cells.begin() + static_cast<std::ptrdiff_t>((from + 1) * width),
                cells.begin() + static_cast<std::ptrdiff_t>(to * width));
      to = from;
    }
    std::move(held.begin(), held.end(), cells.begin() + static_cast<std::ptrdiff_t>(to * width));
  }
}

Text TabSeparatedRows(const std::vector<Text>& titles, const std::vector<std::vector<Text>>& rows) {
  Text text;
  auto addLine = [&text](const std::vector<Text>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i > 0) text += '\t';
      text += cells[i];
    }
    text += '\n';
  };
  addLine(titles);
  for (const std::vector<Text>& row : rows) addLine(row);
  return text;
}
