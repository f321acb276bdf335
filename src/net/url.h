// Splitting of request URLs ("http://host[:port]/path?query") into the pieces the HTTP
// client wants, and the composition of the request header text. Pure text routines.
#pragma once

#include <cstdint>

#include "platform/text.h"

// The host of `url`, lower-cased (ASCII letters only); with its colon and port when
// `keepPort` is set. Only the lower-case "http://" prefix is understood; without it the
// host runs from the first byte up to the first "/". The port starts at the first colon,
// or for an IPv6 address in brackets ("[::1]:8306") at the first colon after the bracket;
// the host keeps its brackets.
Text UrlHost(const Text& url, bool keepPort = false);

// The path of `url` with its query, unchanged from `url`; "/" when there is none.
Text UrlPath(const Text& url);

// The port named by `url`, 80 when it names none, 0 when the colon is followed by no
// number.
std::int32_t UrlPort(const Text& url);

// What a request is made of, the host found once: UrlHost(url), UrlHost(url, true),
// UrlPath(url) and UrlPort(url) at one go.
struct UrlPieces {
  Text host;
  Text hostWithPort;
  Text path;
  std::int32_t port = 80;
};
UrlPieces SplitUrl(const Text& url);

// The header text to send: `headers` followed by the default Accept, Referer and
// Accept-Language lines that `headers` lacks and, for a POST with a body, the
// Content-Type line (when lacking) and the Content-Length line. Every line ends in CR LF.
Text BuildRequestHeaders(const Text& headers, const Text& url, const Text& method,
                         const Text& body);
