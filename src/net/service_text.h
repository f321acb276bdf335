// The two routines through which every reading and every encoding of the ticketing
// service's texts goes, and the conversions that serve them.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/text.h"

// The piece of `text` that starts `startOffset` bytes after the first byte of the
// first `startMarker` found from `searchFrom` (position 1 when no start marker is
// used) and ends just before position q + `endOffset`, where q is the first
// `endMarker` found from the piece's start (the end of `text` when no end marker is
// used). A marker is used only when it and its offset are both given. The empty text
// when a used marker is not found.
Text TextBetween(const Text& text, std::int32_t searchFrom, const std::optional<Text>& startMarker,
                 std::optional<std::int32_t> startOffset, const std::optional<Text>& endMarker,
                 std::optional<std::int32_t> endOffset);

// A GBK text as a form value for the service: ASCII punctuation, TAB, LF and CR as
// percent escapes, double-byte characters as the escapes of their UTF-8 bytes,
// everything else (letters, digits, the space) unchanged.
Text UrlEncodeUtf8(const Text& text);

// The UTF-16 little-endian units of `text`, followed by one zero unit.
ByteSet LocalToWide(const Text& text);
// The UTF-8 bytes of `text`, followed by one zero byte.
ByteSet LocalToUtf8(const Text& text);
