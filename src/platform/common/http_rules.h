// The rules of the HTTP client (platform/http_client.h) that hold whatever library a
// backend drives: ASCII text helpers for header names, hosts and cookie attributes; the
// hop of an exchange and how a redirect changes it; which of the caller's header lines go
// out; and what an exchange's end makes of its outcome and its body.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http_client.h"

// ---- What a request keeps of its final reply, the same whatever the library.

struct HttpReply {
  std::vector<std::uint8_t> body;  // the response body
  std::string headerBlock;         // of the final response
  bool headerBlockTooLarge = false;
  bool answered = false;   // the last hop's final response came with its whole header block
  std::string replyHost;   // the host that sent that response
  long status = 0;         // that response's status code
  bool unreached = false;  // the last hop made no connection to its server
};

// The reply part of a backend's request record; every backend's HttpRequest is an
// HttpReply. HttpTakeBody, HttpRawHeaders, HttpStatus and HttpReplyHost read it
// (http_rules.cpp).
HttpReply* ReplyOf(HttpRequest* request);

// ---- ASCII text.

inline char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string LowerText(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

inline bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (Lower(s[i]) != Lower(prefix[i])) return false;
  return true;
}

inline std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

inline bool HasLineBreakOrZero(std::string_view s) {
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

inline bool IsIpAddress(std::string_view host) {
  if (host.find(':') != std::string_view::npos) return true;  // IPv6
  return !host.empty() && std::all_of(host.begin(), host.end(),
                                      [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
}

// ---- The exchange.

// Redirects followed after the request, at the most.
inline constexpr int kHttpMaxRedirects = 10;
// The header block kept for HttpRawHeaders, at the most.
inline constexpr std::size_t kHttpRawHeaderLimit = 64 * 1024;

// One hop of an exchange: where it goes and what it sends.
struct Hop {
  std::string host;
  std::uint16_t port = 80;
  std::string target;  // path and query, as they go on the request line
  std::string verb;    // empty for GET
  bool withBody = false;
  bool withCredentials = false;
  bool keepBodyHeaders = true;  // Content-Type and Content-Length lines of the caller
};

// The next hop after a redirect with `status` to http://`host`:`port``target` (the host
// lower-case), as a browser's HTTP stack takes it: the credentials go only to the same
// server; 301, 302 and 303 turn a POST into a GET without body, 307 and 308 keep both.
void RedirectHop(std::string host, std::uint16_t port, std::string target, long status, Hop& hop);

// Calls `take` with each of the caller's header lines (`headerText`, lines ending in CR LF)
// that goes out on `hop`, without its line end: empty lines and lines with a zero byte are
// dropped, and so are the caller's Content-Type and Content-Length lines once a redirect
// has dropped the body.
template <typename Take>
void ForEachCallerHeaderLine(const std::string& headerText, const Hop& hop, Take&& take) {
  std::size_t start = 0;
  while (start < headerText.size()) {
    std::size_t end = headerText.find_first_of("\r\n", start);
    if (end == std::string::npos) end = headerText.size();
    std::string_view line(headerText.data() + start, end - start);
    start = end + 1;
    if (line.empty() || line.find('\0') != std::string_view::npos) continue;
    const bool bodyLine =
        StartsWithNoCase(line, "Content-Type:") || StartsWithNoCase(line, "Content-Length:");
    if (bodyLine && !hop.keepBodyHeaders) continue;
    take(line);
  }
}

// How the last hop of an exchange ended.
enum class ExchangeEnd {
  kDone,      // its transfer ended, whole or cut short by the connection
  kTooLarge,  // its body passed kHttpBodyLimit
  kCut,       // the deadline passed or the session was cancelled
};

// The outcome of an exchange whose last hop ended so, with `reply` as that hop left it: its
// final response came with its whole header block (answered), or no connection was made
// (unreached), or neither. A body past the limit, or one of an exchange cut by the
// deadline, goes (the former with its memory); a transfer that the connection cut short
// keeps the bytes it delivered.
HttpSendOutcome ExchangeOutcome(ExchangeEnd end, HttpReply& reply);
