// What a value of the settings may be: a host with an optional port, or a web address.
// The same checks hold for a value from the environment and one from the settings file.
#pragma once

#include <string_view>

// "host" or "host:port": a host name of letters, digits, '-', '.' and '_' (253 characters
// at most, the longest a name in the domain system can be), an IPv4 address, or an IPv6
// address in brackets; the port from 1 to 65535. Nothing else: no path, no blank, no
// control byte.
bool IsHostSetting(std::string_view value);

// An http:// or https:// address (the scheme in any case) in printable ASCII without
// blanks, whose host, up to the first '/', '?' or '#', passes IsHostSetting.
bool IsAddressSetting(std::string_view value);

// Digits only, at least one.
bool IsDigits(std::string_view text);

// Without the spaces and tabs at either end.
std::string_view TrimBlanks(std::string_view text);
