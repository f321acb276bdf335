// Reading what clients send (form bodies, query strings, GBK texts) and writing it
// back safely into pages.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// Keys to values of an application/x-www-form-urlencoded text, both percent-decoded
// ("+" counts as a space, a raw space stays a space). The first of repeated keys wins.
using Form = std::map<std::string, std::string>;
Form ParseForm(std::string_view encoded);

// Reading the fields of a form that a reply needs. A request that lacks one, or holds
// one the service cannot answer for, gets a 400 reply whose one line names the first
// such field and says why: the key, ": " and the reason, as in "nday3: missing". The
// readers below write that line into `problem` unless it already holds one, so that
// the first bad field is the one named; they return an empty result then.
void NoteProblem(std::string& problem, std::string_view key, std::string_view reason);
// The value of a field that has to be there; the empty value counts as given.
std::string RequiredField(const Form& form, const char* key, std::string& problem);
// The value of a field that has to be one of `allowed`.
std::string FieldOneOf(const Form& form, const char* key,
                       std::initializer_list<std::string_view> allowed, std::string& problem);
// The number written by a field of 1 to `maxDigits` decimal digits and nothing else
// (no sign, no space); -1 when the field is missing or otherwise written.
int NumberField(const Form& form, const char* key, std::size_t maxDigits, std::string& problem);

// "%XX" escapes turned into their bytes; a "%" without two hexadecimal digits stays.
std::string PercentDecode(std::string_view encoded, bool plusIsSpace = true);

// The text with &, <, >, " and ' written as character references.
std::string HtmlEscape(std::string_view text);

// The UTF-8 form of GBK bytes, or nothing when the bytes are not GBK text.
std::optional<std::string> Utf8FromGbk(std::string_view gbk);
