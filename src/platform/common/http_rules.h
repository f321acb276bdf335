// The rules of the HTTP client (platform/http_client.h) that hold whatever library a
// backend drives: the walk over header lines; the hop of an exchange and how a redirect
// changes it; which of the caller's header lines go out; and what an exchange's end makes
// of its outcome and its body. http_block.cpp holds the checks of a received header block
// and http_location.cpp the reading of a redirect's Location, for a library that leaves
// them to its caller.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/common/ascii.h"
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

// The handles' parts that are the same whatever the library: a connection is where its
// requests go and with what credentials; every backend's HttpRequest is an
// HttpRequestBase, the request as opened and its reply, with the library's own state.

struct HttpConnection {
  HttpSession* session = nullptr;
  std::string host;
  std::uint16_t port = 80;
  std::string userName;
  std::string password;
};

struct HttpRequestBase : HttpReply {
  HttpConnection* connection = nullptr;
  std::string verb;
  std::string path;
};

// The reply part of a backend's request record. HttpTakeBody, HttpRawHeaders, HttpStatus
// and HttpReplyHost read it (http_rules.cpp).
HttpReply* ReplyOf(HttpRequest* request);

// A new request record of the backend, empty; HttpOpenRequest (http_rules.cpp) fills in
// the HttpRequestBase part.
HttpRequest* NewHttpRequest();

// ---- Text of the exchange.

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

// The first hop of `request`: to its connection's server, for its path, with the
// credentials, and with a body when one is given.
Hop FirstHop(const HttpRequestBase& request, bool withBody);

// The next hop after a redirect with `status` to http://`host`:`port``target` (the host
// lower-case), as a browser's HTTP stack takes it: the credentials go only to the same
// server; 301, 302 and 303 turn a POST into a GET without body, 307 and 308 keep both.
void RedirectHop(std::string host, std::uint16_t port, std::string target, long status, Hop& hop);

// How the lines of a text end: kCrLf for a header block as it came (a line ends at CR LF,
// the last one at the text's end); kCrOrLf for the caller's header text, where a CR or an
// LF alone ends a line too.
enum class LineEnd { kCrLf, kCrOrLf };

// Calls `take` with each line of `text`, without its line end, until `take` returns true;
// true when one did.
template <typename Take>
bool FindLine(std::string_view text, LineEnd ends, Take&& take) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end =
        ends == LineEnd::kCrLf ? text.find("\r\n", start) : text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    if (take(text.substr(start, end - start))) return true;
    start = end + (ends == LineEnd::kCrLf ? 2 : 1);
  }
  return false;
}

// Calls `take` with each of the caller's header lines (`headerText`, lines ending in CR LF)
// that goes out on `hop`, without its line end: empty lines and lines with a zero byte are
// dropped, and so are the caller's Content-Type and Content-Length lines once a redirect
// has dropped the body.
template <typename Take>
void ForEachCallerHeaderLine(const std::string& headerText, const Hop& hop, Take&& take) {
  FindLine(headerText, LineEnd::kCrOrLf, [&hop, &take](std::string_view line) {
    if (line.empty() || line.find('\0') != std::string_view::npos) return false;
    const bool bodyLine =
        StartsWithNoCase(line, "Content-Type:") || StartsWithNoCase(line, "Content-Length:");
    if (!bodyLine || hop.keepBodyHeaders) take(line);
    return false;
  });
}

// ---- A received header block (status line and header lines, each ending in CR LF), for a
// library that hands it over whole.

// Whether the block passes the limits of the contract: a line of kHttpHeaderLineLimit
// bytes or more with its line end, or more than kHttpHeaderBlockLimit bytes in all.
bool PassesHeaderLimits(std::string_view block);

// Whether the other builds refuse the block as broken: a status line that is not
// "HTTP/d.d ddd", a zero byte inside, or a first header line that continues the status
// line.
bool IsBrokenHeaderBlock(std::string_view block);

// Whether the block's reply leaves its connection open for the next request: HTTP/1.1
// without a "Connection: close" line.
bool LeavesConnectionOpen(std::string_view block);

// Whether a 401 reply's block offers Basic authentication.
bool OffersBasic(std::string_view block);

// The Authorization line (with its line end) that answers Basic with these credentials.
std::string BasicAuthorization(std::string_view userName, std::string_view password);

// ---- A redirect's Location, for a library that leaves it unread.

// The hop after a redirect with `status` from `hop` to `location` (absolute, or relative
// to the hop's URL; its dot segments resolved), as RedirectHop makes it. False, with `hop`
// unchanged, when the Location is empty, holds a line break or a zero byte, or leads
// anywhere but http:// and a host.
bool FollowLocation(std::string_view location, long status, Hop& hop);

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
