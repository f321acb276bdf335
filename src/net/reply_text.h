// Conversion of service replies (UTF-8) into program text (GBK).
#pragma once

#include "platform/text.h"

// The reply body up to its first zero byte (all of it when there is none), from UTF-8
// to GBK. Characters without a GBK form become "?"; invalid UTF-8 becomes U+FFFD first.
Text Utf8ToGbk(const ByteSet& data);
// UTF-16 little-endian units, zero-terminated, to GBK text.
Text WideToLocal(const ByteSet& wide);
