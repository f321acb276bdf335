/*
 * Encodes records of fields as lines of text and decodes them, with the number check and the file
 * error wording that the form and watches files share. KeptText escapes bytes that would clash
 * with its tab and line-break separators. ReadKeptText splits on the separators first and undoes
 * escapes afterwards, so a tab inside a field survives the round trip. One damaged line discards
 * all the records.
 */
#include "keep/kept_text.h"

namespace {

bool Escaped(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F || byte == '\\';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// One field of a line, its escapes undone; none for a broken escape.
std::optional<Text> Unescaped(const std::string& field) {
  Text text;
  for (std::size_t at = 0; at < field.size(); ++at) {
    if (field[at] != '\\') {
      text += field[at];
      continue;
    }
    // An escape takes four bytes, so a field ending in "\x5" is refused before its digits are
    // read.
    if (at + 4 > field.size()) return std::nullopt;
    const int high = HexValue(field[at + 2]);
    const int low = HexValue(field[at + 3]);
    if (field[at + 1] != 'x' || high < 0 || low < 0) return std::nullopt;
    text += static_cast<char>(high * 16 + low);
    // Skips three bytes, and the loop steps over the fourth. For "\x5C" the sum above is 5 * 16 +
    // 12 = 92, the backslash.
    at += 3;
  }
  return text;
}

}  // namespace

std::string KeptText(const std::string& firstLine, const std::vector<std::vector<Text>>& records) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string text = firstLine + "\n";
  for (const std::vector<Text>& record : records) {
    for (std::size_t f = 0; f < record.size(); ++f) {
      if (f > 0) text += '\t';
      for (const char c : record[f]) {
        // Unsigned, because a GBK byte held in a signed char would give a negative index into
        // kHex.
        const auto byte = static_cast<unsigned char>(c);
        if (Escaped(byte)) {
          text += "\\x";
          text += kHex[byte >> 4];
          text += kHex[byte & 15];
        } else {
          text += c;
        }
      }
    }
    text += '\n';
  }
  return text;
}

KeptRecords ReadKeptText(const std::string& bytes, const std::string& firstLine) {
  KeptRecords out;
  const std::string head = firstLine + "\n";
  // Bytes shorter than the head compare unequal too, so an empty file is kNotOurs.
  if (bytes.compare(0, head.size(), head) != 0) {
    out.problem = KeptTextProblem::kNotOurs;
    return out;
  }
  int line = 1;
  const auto damaged = [&] {
    out.problem = KeptTextProblem::kDamaged;
    out.line = line;
    out.records.clear();
    return out;
  };
  for (std::size_t at = head.size(); at < bytes.size();) {
    ++line;
    const std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) return damaged();
    const std::string text = bytes.substr(at, end - at);
    if (text.find('\0') != std::string::npos) return damaged();
    std::vector<Text> record;
    // Runs once more after the last tab: a trailing tab gives an empty last field, and an empty
    // line gives a record of one empty field. Records thus match lines one to one, which callers
    // use to name a damaged line.
    for (std::size_t from = 0;;) {
      const std::size_t tab = text.find('\t', from);
      const std::optional<Text> field =
          Unescaped(text.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
      if (!field) return damaged();
      record.push_back(*field);
      if (tab == std::string::npos) break;
      from = tab + 1;
    }
    out.records.push_back(std::move(record));
    at = end + 1;
  }
  return out;
}

std::optional<int> NumberOf(const Text& text, int low, int high) {
  // Nine digits at most keep the sum within a 32-bit int, which ten could overflow. Leading zeros
  // pass, so "07" is 7; a sign does not.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  if (number < low || number > high) return std::nullopt;
  return number;
}

std::string KeptFileTrouble(const KeptFileBytes& file, std::size_t limit, const char* kind) {
  switch (file.state) {
    case KeptFileState::kNotRegular:
      return "is not a regular file";
    case KeptFileState::kTooLarge:
      return "is larger than " + std::to_string(limit / 1024) + " KiB, too large for " + kind;
    case KeptFileState::kUnreadable:
      return "cannot be read";
    case KeptFileState::kMissing:
    case KeptFileState::kRead:
      break;
  }
  return {};
}
