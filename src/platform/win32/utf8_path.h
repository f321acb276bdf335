// File paths kept in UTF-8 by the program, and the UTF-16 the wide file calls take.
#pragma once

#include <string>

std::wstring WidePathFromUtf8(const std::string& path);
std::string Utf8FromWidePath(const std::wstring& path);
