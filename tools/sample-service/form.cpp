/*
 * Splits urlencoded text into a map, picks checked fields out of it, and converts text for output.
 * ParseForm runs PercentDecode over each key and value, and the field readers then look keys up in
 * the finished map. The readers share one problem string that the caller passes from call to call:
 * the first failure fills it, and FieldOneOf and NumberField then return without looking at the
 * form. HtmlEscape and Utf8FromGbk stand apart from the form and keep no state.
 */
#include "form.h"

#include <algorithm>

#include "platform/codepage.h"

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string PercentDecode(std::string_view encoded, bool plusIsSpace) {
  std::string decoded;
  decoded.reserve(encoded.size());
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    char c = encoded[i];
    // Both digits have to lie inside the text, so a cut-off "%4" is copied as it stands. "%4A"
    // gives 4 * 16 + 10 = 74, the letter J. Decoded bytes are not scanned again: "%2541" becomes
    // "%41".
    if (c == '%' && i + 2 < encoded.size() && HexValue(encoded[i + 1]) >= 0 &&
        HexValue(encoded[i + 2]) >= 0) {
      decoded += static_cast<char>(HexValue(encoded[i + 1]) * 16 + HexValue(encoded[i + 2]));
      i += 2;
    } else {
      decoded += (c == '+' && plusIsSpace) ? ' ' : c;
    }
  }
  return decoded;
}

Form ParseForm(std::string_view encoded) {
  Form form;
  while (!encoded.empty()) {
    std::size_t amp = encoded.find('&');
    std::string_view pair = encoded.substr(0, amp);
    // Without the npos test, amp + 1 would wrap to 0 and the loop would take the same last pair
    // forever.
    encoded = amp == std::string_view::npos ? std::string_view() : encoded.substr(amp + 1);
    if (pair.empty()) continue;
    std::size_t eq = pair.find('=');
    // Decoding comes after the split, so an escaped "%26" or "%3D" stays part of the key or value.
    // A pair without "=" is all key, with an empty value.
    std::string key = PercentDecode(pair.substr(0, eq));
    std::string value = eq == std::string_view::npos ? "" : PercentDecode(pair.substr(eq + 1));
    form.emplace(std::move(key), std::move(value));
  }
  return form;
}

void NoteProblem(std::string& problem, std::string_view key, std::string_view reason) {
  if (!problem.empty()) return;
  problem.append(key).append(": ").append(reason);
}

std::string RequiredField(const Form& form, const char* key, std::string& problem) {
  auto found = form.find(key);
  if (found == form.end()) {
    NoteProblem(problem, key, "missing");
    return std::string();
  }
  return found->second;
}

std::string FieldOneOf(const Form& form, const char* key,
                       std::initializer_list<std::string_view> allowed, std::string& problem) {
  if (!problem.empty()) return std::string();
  std::string value = RequiredField(form, key, problem);
  // The problem was empty on entry, so text in it now means that the field is missing.
  if (!problem.empty()) return std::string();
  if (std::find(allowed.begin(), allowed.end(), value) != allowed.end()) return value;
  std::string choices;
  for (std::string_view choice : allowed) {
    if (!choices.empty()) choices += ", ";
    choices += choice;
  }
  NoteProblem(problem, key, "not one of " + choices);
  return std::string();
}

int NumberField(const Form& form, const char* key, std::size_t maxDigits, std::string& problem) {
  if (!problem.empty()) return -1;
  std::string value = RequiredField(form, key, problem);
  if (!problem.empty()) return -1;
  bool digits =
      !value.empty() && value.size() <= maxDigits &&
      std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits) {
    NoteProblem(problem, key, "not a number of at most " + std::to_string(maxDigits) + " digits");
    return -1;
  }
  // The digits are checked by now, so stoi can fail only on overflow; a maxDigits of up to 9 keeps
  // every value within a 32-bit int.
  return std::stoi(value);
}

std::string HtmlEscape(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::optional<std::string> Utf8FromGbk(std::string_view gbk) {
  // Answered here because the size checks below take a count of 0 as a failure.
  if (gbk.empty()) return std::string();
  int count = static_cast<int>(gbk.size());
  // The call without a buffer only measures; the second one fills a string of exactly that size
  // and has to report the same count.
  int units = CodePageToWide(kCodePageAnsi, gbk.data(), count, nullptr, 0);
  if (units <= 0) return std::nullopt;
  std::u16string wide(static_cast<std::size_t>(units), u'\0');
  if (CodePageToWide(kCodePageAnsi, gbk.data(), count, wide.data(), units) != units) {
    return std::nullopt;
  }
  // A broken or unmapped sequence comes back as "?", so more question marks out than
  // in means that the bytes were not GBK text.
  auto questionsIn = std::count(gbk.begin(), gbk.end(), '?');
  auto questionsOut = std::count(wide.begin(), wide.end(), u'?');
  if (questionsOut != questionsIn) return std::nullopt;
  int bytes = WideToCodePage(kCodePageUtf8, wide.data(), units, nullptr, 0);
  if (bytes <= 0) return std::nullopt;
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  if (WideToCodePage(kCodePageUtf8, wide.data(), units, utf8.data(), bytes) != bytes) {
    return std::nullopt;
  }
  return utf8;
}
