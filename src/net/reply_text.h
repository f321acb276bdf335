// Conversion of service replies (UTF-8) into program text (GBK).
#pragma once

#include <string_view>

#include "platform/text.h"

// The reply body up to its first zero byte (all of it when there is none), from UTF-8
// to GBK. Characters without a GBK form become "?"; invalid UTF-8 becomes U+FFFD first.
Text Utf8ToGbk(const ByteSet& data);
// The same for a body that is no longer needed: it is converted in its own bytes and then
// let go, so that a long reply never has a second UTF-8 copy or a larger buffer beside it.
Text Utf8ToGbk(ByteSet&& data);
// The same conversion in the body's own bytes, with no second buffer: `data` is left
// holding the GBK text alone (what followed a zero byte dropped); a view of it.
std::string_view Utf8ToGbkInPlace(ByteSet& data);
// UTF-16 little-endian units, zero-terminated, to GBK text.
Text WideToLocal(const ByteSet& wide);
