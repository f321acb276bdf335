// The platform's own GBK converter, as the reference that the program's tables are
// checked against: glibc's iconv "CP936" on Linux, code page 936 on Windows. The two
// differ where GBK has codes without a character (see codepage_test.cpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The UTF-16 of one complete GBK code (one byte, or a lead and a trail byte), or nullopt
// when the reference has no mapping for it.
std::optional<std::u16string> ReferenceGbkToWide(std::string_view code);
// The same as UTF-8.
std::optional<std::string> ReferenceGbkToUtf8(std::string_view code);
