// Fuzzes the splitting of request URLs and the composition of request headers. The
// first byte picks the method, the next two give the lengths of the header text and
// the body taken from the input's front; the rest is the URL.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "check.h"
#include "net/url.h"

namespace {

bool StartsWith(const Text& text, const Text& front) {
  return text.size() >= front.size() && text.compare(0, front.size(), front) == 0;
}

bool EndsWith(const Text& text, const Text& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  static const char* const kMethods[] = {"GET", "POST", "post", "", "PUT", "Post"};
  const Text method = kMethods[data[0] % 6];
  const std::size_t headerLength = data[1], bodyLength = data[2];
  Text rest(reinterpret_cast<const char*>(data + 3), size - 3);
  if (headerLength + bodyLength > rest.size()) return 0;
  const Text headers = rest.substr(0, headerLength);
  const Text body = rest.substr(headerLength, bodyLength);
  const Text url = rest.substr(headerLength + bodyLength);

  const Text host = UrlHost(url), hostPort = UrlHost(url, true);
  // Lower-cased, except for the second bytes of double-byte characters.
  for (std::size_t i = 0; i < hostPort.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(hostPort[i]);
    if (c >= 0x80) {
      ++i;
    } else {
      FUZZ_CHECK(!(c >= 'A' && c <= 'Z'));
    }
  }
  FUZZ_CHECK(TextFind(hostPort, "/") < 0);
  FUZZ_CHECK(StartsWith(hostPort, host));
  // The port starts at the first colon, or after the closing bracket of an IPv6 address.
  const int close = StartsWith(hostPort, "[") ? TextFind(hostPort, "]") : -1;
  if (close > 0) {
    FUZZ_CHECK(host.size() >= static_cast<std::size_t>(close));
    FUZZ_CHECK(TextFind(host, ":", close + 1) < 0);
  } else {
    FUZZ_CHECK(TextFind(host, ":") < 0);
  }
  if (host.size() == hostPort.size()) FUZZ_CHECK(UrlPort(url) == 80);
  (void)UrlPort(url);

  const Text path = UrlPath(url);
  FUZZ_CHECK(StartsWith(path, "/"));
  FUZZ_CHECK(path == "/" || EndsWith(url, path));
  // A request splits its URL at one go into the same pieces.
  const UrlPieces pieces = SplitUrl(url);
  FUZZ_CHECK(pieces.host == host && pieces.hostWithPort == hostPort && pieces.path == path &&
             pieces.port == UrlPort(url));

  const Text sent = BuildRequestHeaders(headers, url, method, body);
  FUZZ_CHECK(StartsWith(sent, headers));
  const bool posted = TextUpper(method) == "POST" && !body.empty();
  // Lines the caller ends properly leave the added lines findable: a header text cut
  // inside a double-byte character would pair its last byte with the next line's first.
  const bool wholeLines = headers.empty() || EndsWith(headers, "\r\n");
  if (wholeLines) {
    for (const char* name : {"Accept: ", "Referer: ", "Accept-Language: "})
      FUZZ_CHECK(TextFindNoCase(sent, name) >= 0);
    if (posted) FUZZ_CHECK(TextFindNoCase(sent, "Content-Type: ") >= 0);
  }
  if (posted) {
    FUZZ_CHECK(EndsWith(sent, "Content-Length: " + std::to_string(body.size()) + "\r\n"));
  }
  // Whatever is added is whole lines.
  if (sent.size() > headers.size()) FUZZ_CHECK(EndsWith(sent, "\r\n"));
  // Headers that already hold every line, for a request without a body, stay as they are.
  if (wholeLines && !posted && sent.size() > headers.size())
    FUZZ_CHECK(BuildRequestHeaders(sent, url, method, body) == sent);
  return 0;
}
