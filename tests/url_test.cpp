// URL splitting and request header composition, exact to the byte.
#include "net/url.h"

#include <gtest/gtest.h>

namespace {

// Runs tables of inputs through the URL and header functions and compares whole strings, so letter
// case, header order and line ends all count. Each URL row goes first through the single-part
// functions and then through SplitUrl, which ties both routes to the same answers. The header
// tests work in two ways: one composes its expected text from shared pieces, the other spells it
// out in full.
struct UrlCase {
  const char* url;
  const char* host;
  // The host, lower-cased, with the colon and whatever stands before the next slash, even where
  // that is no number, as in "host:abc".
  const char* hostWithPort;
  const char* path;
  // 80 when no colon follows the host, 0 when no number follows the colon. Otherwise the leading
  // digits count, after a blank too: "81xy" gives 81 and " 82" gives 82.
  int port;
};

const UrlCase kUrlCases[] = {
    {"http://kyfw.Example.CN/TrainQuery/autocomplete.do?Method=Get", "kyfw.example.cn",
     "kyfw.example.cn", "/TrainQuery/autocomplete.do?Method=Get", 80},
    {"http://Host.Example:8080/a/B?c=D", "host.example", "host.example:8080", "/a/B?c=D", 8080},
    {"http://host:/x", "host", "host:", "/x", 0},
    {"http://host:abc/x", "host", "host:abc", "/x", 0},
    {"http://host:81xy/x", "host", "host:81xy", "/x", 81},
    {"http://host: 82/x", "host", "host: 82", "/x", 82},
    {"http://host", "host", "host", "/", 80},
    {"http://host:90", "host", "host:90", "/", 90},
    {"http://host?q=a/b", "host?q=a", "host?q=a", "/b", 80},
    // Without the lower-case prefix the host runs from the first byte.
    {"host.example:7/p", "host.example", "host.example:7", "/p", 7},
    {"HTTP://Host/p", "http", "http:", "//Host/p", 0},
    {"ftp://host/p", "ftp", "ftp:", "//host/p", 0},
    {"", "", "", "/", 80},
    // A port beyond the 32-bit range saturates rather than wrapping.
    {"http://h:99999999999/p", "h", "h:99999999999", "/p", 2147483647},
    // A host that also occurs inside the scheme prefix is still found where it stands.
    {"http://tp/x", "tp", "tp", "/x", 80},
    {"http://H:81", "h", "h:81", "/", 81},
    // An IPv6 address in brackets keeps its colons; the port follows the bracket.
    {"http://[::1]:8306/TrainQuery/x.jsp?a=1", "[::1]", "[::1]:8306", "/TrainQuery/x.jsp?a=1",
     8306},
    {"http://[FE80::1:A]/p", "[fe80::1:a]", "[fe80::1:a]", "/p", 80},
    {"http://[::1]:/p", "[::1]", "[::1]:", "/p", 0},
    // Without its closing bracket the host is cut at the first colon, as any other.
    {"http://[::1/p", "[", "[::1", "/p", 0},
};

TEST(UrlSplitting, HostPathAndPort) {
  for (const UrlCase& c : kUrlCases) {
    // The expectations below don't stop the loop, so the trace tells which row failed.
    SCOPED_TRACE(c.url);
    EXPECT_EQ(UrlHost(c.url), c.host);
    EXPECT_EQ(UrlHost(c.url, true), c.hostWithPort);
    EXPECT_EQ(UrlPath(c.url), c.path);
    EXPECT_EQ(UrlPort(c.url), c.port);
    // The same at one go, as a request takes them.
    const UrlPieces pieces = SplitUrl(c.url);
    EXPECT_EQ(pieces.host, c.host);
    EXPECT_EQ(pieces.hostWithPort, c.hostWithPort);
    EXPECT_EQ(pieces.path, c.path);
    EXPECT_EQ(pieces.port, c.port);
  }
}

TEST(UrlSplitting, DoubleByteCharactersStayAsTheyAre) {
  // GBK "北京" in the host: only ASCII letters are lower-cased.
  const Text url = "http://A\xB1\xB1\xBE\xA9Z/P\xB1\xB1";
  // A and Z touch the double-byte characters on either side, so lower-casing must go on after them
  // without changing their bytes.
  EXPECT_EQ(UrlHost(url), "a\xB1\xB1\xBE\xA9z");
  EXPECT_EQ(UrlPath(url), "/P\xB1\xB1");
}

// Ends in its own line break, as the other header pieces do, so that expected texts can be joined
// with plain +.
const Text kAccept =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
    "application/x-shockwave-flash, application/vnd.ms-excel, application/vnd.ms-powerpoint, "
    "application/msword, */*\r\n";

struct HeaderCase {
  const char* name;
  // The caller's own header lines; they come first in the result, unchanged.
  Text headers;
  // Only POST, in either letter case, brings the content headers; an empty method gives the same
  // headers as GET.
  Text method;
  Text body;
  Text expected;  // with "<URL>" standing for the request URL
};

// Added lines keep one order: Accept, Referer, Accept-Language, Content-Type, Content-Length. The
// first three are left out when the caller's text has the name with its colon and a blank, in any
// letter case. The last two need a POST with a body that isn't empty.
TEST(RequestHeaders, Composition) {
  // The capitals and the slash inside the query must reach the Referer line unchanged.
  const Text url = "http://Host.Example/TrainQuery/x.jsp?a=1&b=/c";
  const Text referer = "Referer: " + url + "\r\n";
  const Text language = "Accept-Language: zh-cn\r\n";
  const Text form = "Content-Type: application/x-www-form-urlencoded\r\n";
  const Text body57(57, 'b');
  const HeaderCase cases[] = {
      {"get with empty method", "", "", "", kAccept + referer + language},
      {"get", "", "GET", "ignored", kAccept + referer + language},
      {"post with a body", "", "POST", body57,
       kAccept + referer + language + form + "Content-Length: 57\r\n"},
      {"post in lower case", "", "post", "ab",
       kAccept + referer + language + form + "Content-Length: 2\r\n"},
      {"post with an empty body", "", "POST", "", kAccept + referer + language},
      {"head", "", "HEAD", "ab", kAccept + referer + language},
      {"lower-case accept counts as present", "accept: text/plain\r\n", "", "",
       "accept: text/plain\r\n" + referer + language},
      {"accept without a space does not count", "Accept:text/plain\r\n", "", "",
       "Accept:text/plain\r\n" + kAccept + referer + language},
      {"own referer and language kept", "REFERER: r\r\nAccept-language: en\r\n", "", "",
       "REFERER: r\r\nAccept-language: en\r\n" + kAccept},
      {"own content type kept, length always added", "Content-Type: text/xml\r\n", "POST", "abc",
       "Content-Type: text/xml\r\n" + kAccept + referer + language + "Content-Length: 3\r\n"},
      {"a name found anywhere counts", "X: Accept: y\r\n", "", "",
       "X: Accept: y\r\n" + referer + language},
      {"length appended beside the caller's", "Content-Length: 9\r\n", "POST", "abcd",
       "Content-Length: 9\r\n" + kAccept + referer + language + form + "Content-Length: 4\r\n"},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BuildRequestHeaders(c.headers, url, c.method, c.body), c.expected);
  }
}

// The Accept text is written out again instead of using kAccept, so a slip in that constant can't
// hide here.
TEST(RequestHeaders, ExactTextsOfTheProgramsRequests) {
  const Text get = "http://h/TrainQuery/autocomplete.do?method=getStationName&q=bj";
  EXPECT_EQ(BuildRequestHeaders("", get, "", ""),
            "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
            "application/x-shockwave-flash, application/vnd.ms-excel, "
            "application/vnd.ms-powerpoint, application/msword, */*\r\n"
            "Referer: http://h/TrainQuery/autocomplete.do?method=getStationName&q=bj\r\n"
            "Accept-Language: zh-cn\r\n");
  const Text post = "http://h/TrainQuery/iframeLeftTicketByStation.jsp";
  // The length counts the body's bytes: 5 for "lx=00", 1 for "&" and 10 for "nmonth3=12" make 16.
  EXPECT_EQ(BuildRequestHeaders("", post, "POST", "lx=00&nmonth3=12"),
            "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
            "application/x-shockwave-flash, application/vnd.ms-excel, "
            "application/vnd.ms-powerpoint, application/msword, */*\r\n"
            "Referer: http://h/TrainQuery/iframeLeftTicketByStation.jsp\r\n"
            "Accept-Language: zh-cn\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\n"
            "Content-Length: 16\r\n");
}

}  // namespace
