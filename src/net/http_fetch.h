// One HTTP request on a worker thread while the window thread keeps dispatching its
// events. Failures are never reported: they give the empty ByteSet.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/text.h"

// Performs one GET or POST of `url` ("http://host[:port]/path?query") and returns the
// raw response body. An omitted text counts as the empty text; an omitted or zero
// `timeoutSeconds` means 90. `timeoutSeconds` bounds the whole call. When the call
// succeeds and `responseHeaders` is given, it receives the raw response header block.
ByteSet HttpFetch(const Text& url, const std::optional<Text>& method = std::nullopt,
                  const std::optional<Text>& proxy = std::nullopt,
                  const std::optional<Text>& headers = std::nullopt,
                  const std::optional<Text>& body = std::nullopt,
                  std::optional<std::int32_t> timeoutSeconds = std::nullopt,
                  const std::optional<Text>& userName = std::nullopt,
                  const std::optional<Text>& password = std::nullopt,
                  Text* responseHeaders = nullptr);
