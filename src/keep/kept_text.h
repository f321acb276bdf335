// The text form of the files the program keeps between runs: a first line naming what the
// file is, then one record a line, its fields apart by tabs. A field's bytes below 0x20,
// 0x7F and the backslash are written as "\xNN", so that a field never holds a tab or a line
// break; every other byte (GBK's double bytes among them) stands as it is.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/kept_file.h"
#include "platform/text.h"

// The file's first line and its records, each ended by a line break.
std::string KeptText(const std::string& firstLine, const std::vector<std::vector<Text>>& records);

// Why a kept text was not taken.
enum class KeptTextProblem { kNone, kNotOurs, kDamaged };

struct KeptRecords {
  KeptTextProblem problem = KeptTextProblem::kNone;
  int line = 0;  // the line of the damage, 1-based
  std::vector<std::vector<Text>> records;
};

// The records of `bytes` when its first line is `firstLine`: kNotOurs when it is not, and
// kDamaged (with the line) for a zero byte, a last line without its line break or an
// escape that is not "\xNN".
KeptRecords ReadKeptText(const std::string& bytes, const std::string& firstLine);

// What kept a file of `kind` ("a form file") from being read, in the words of its messages
// ("is not a regular file", ...), with `limit` its largest size; empty when it was read or
// is missing.
std::string KeptFileTrouble(const KeptFileBytes& file, std::size_t limit, const char* kind);

// Bits as "0"/"1" and back; none unless `text` has exactly `count` of them.
template <std::size_t N>
Text BitsText(const std::array<bool, N>& bits) {
  Text text;
  for (const bool bit : bits) text += bit ? '1' : '0';
  return text;
}
template <std::size_t N>
std::optional<std::array<bool, N>> BitsOf(const Text& text) {
  if (text.size() != N) return std::nullopt;
  std::array<bool, N> bits{};
  for (std::size_t i = 0; i < N; ++i) {
    if (text[i] != '0' && text[i] != '1') return std::nullopt;
    bits[i] = text[i] == '1';
  }
  return bits;
}

// The number of a field of decimal digits only, within [low, high]; none otherwise.
std::optional<int> NumberOf(const Text& text, int low, int high);
