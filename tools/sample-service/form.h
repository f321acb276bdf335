// Reading what clients send (form bodies, query strings, GBK texts) and writing it
// back safely into pages.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

// Keys to values of an application/x-www-form-urlencoded text, both percent-decoded
// ("+" counts as a space, a raw space stays a space). The first of repeated keys wins.
using Form = std::map<std::string, std::string>;
Form ParseForm(std::string_view encoded);

// "%XX" escapes turned into their bytes; a "%" without two hexadecimal digits stays.
std::string PercentDecode(std::string_view encoded, bool plusIsSpace = true);

// The text with &, <, >, " and ' written as character references.
std::string HtmlEscape(std::string_view text);

// The UTF-8 form of GBK bytes, or nothing when the bytes are not GBK text.
std::optional<std::string> Utf8FromGbk(std::string_view gbk);
