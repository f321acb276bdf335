// HttpFetch against a loopback server that records the exact bytes of each request.
#include "net/http_fetch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>

#include "net/fetch_handoff.h"
#include "platform/http_client.h"
#include "platform/worker_wait.h"
#include "support/event_timer.h"
#include "support/recording_server.h"

namespace {

using ::testing::ElementsAre;

const std::string kAgentLine = "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
const std::string kAcceptLine =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
    "application/x-shockwave-flash, application/vnd.ms-excel, application/vnd.ms-powerpoint, "
    "application/msword, */*";

std::string AsString(const ByteSet& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// What WinINet adds to a request on its own and offers no way to leave out: it sends
// "Content-Length: 0" with every request whose verb is not exactly GET when no body goes
// out, and through a proxy names the default port in the request line's URL. (The
// program's own requests never take these roads: tests/support/program_walk.h.)
#ifdef _WIN32
constexpr bool kWinInet = true;
#else
constexpr bool kWinInet = false;
#endif

RecordingServer::Responder Answer(const std::string& body, std::vector<std::string> extra = {}) {
  return
      [body, extra](const RecordedRequest&) { return RecordingServer::Response(200, body, extra); };
}

// Every request line and header line of the program's requests, exactly and in order: the
// host, the agent, the stored cookies, then the header text of the request; to a server on
// the loopback `address`.
void ExpectExactBytes(const std::string& address) {
  RecordingServer server(Answer("ok"), address);
  const std::string origin = "http://" + server.hostPort();
  const std::string getUrl = origin + "/TrainQuery/autocomplete.do?method=getStationName&q=BJ";
  const std::string postUrl = origin + "/TrainQuery/iframeLeftTicketByStation.jsp";
  const std::string form = "lx=00&nmonth3=12&nday3=25&nmonth4=12";

  EXPECT_EQ(AsString(HttpFetch(getUrl, {.proxy = Text(), .timeoutSeconds = 10})), "ok");
  EXPECT_EQ(
      AsString(HttpFetch(
          postUrl, {.method = Text("POST"), .proxy = Text(), .body = form, .timeoutSeconds = 10})),
      "ok");

  std::vector<RecordedRequest> requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  const std::string host = "Host: " + server.hostPort();

  EXPECT_EQ(requests[0].requestLine,
            "GET /TrainQuery/autocomplete.do?method=getStationName&q=BJ HTTP/1.1");
  EXPECT_THAT(requests[0].headerLines, ElementsAre(host, kAgentLine, kAcceptLine,
                                                   "Referer: " + getUrl, "Accept-Language: zh-cn"));
  EXPECT_EQ(requests[0].body, "");
  EXPECT_TRUE(requests[0].raw.ends_with("\r\n\r\n"));

  EXPECT_EQ(requests[1].requestLine, "POST /TrainQuery/iframeLeftTicketByStation.jsp HTTP/1.1");
  EXPECT_THAT(
      requests[1].headerLines,
      ElementsAre(host, kAgentLine, kAcceptLine, "Referer: " + postUrl, "Accept-Language: zh-cn",
                  "Content-Type: application/x-www-form-urlencoded",
                  "Content-Length: " + std::to_string(form.size())));
  EXPECT_EQ(requests[1].body, form);
  EXPECT_TRUE(requests[1].raw.ends_with("\r\n\r\n" + form));
}

TEST(HttpFetchWire, GetAndPostSendExactlyTheseBytes) {
  ExpectExactBytes("127.0.0.1");
}

// An IPv6 host in brackets ("[::1]:port") reaches its server, with the Host line and the
// Referer as written; its cookies and a redirect to it work as with any host.
TEST(HttpFetchIpv6, BracketedHostsWorkEndToEnd) {
  if (const std::string missing = CannotListenOn("::1"); !missing.empty()) GTEST_SKIP() << missing;
  ExpectExactBytes("::1");

  RecordingServer server(
      [](const RecordedRequest& r) {
        if (r.requestLine.find("/set") != std::string::npos)
          return RecordingServer::Response(200, "set", {"Set-Cookie: six=1; Path=/"});
        return RecordingServer::Response(200, "plain");
      },
      "::1");
  const std::string origin = "http://" + server.hostPort();
  RecordingServer redirecting(
      [origin](const RecordedRequest&) {
        return RecordingServer::Response(302, "", {"Location: " + origin + "/moved"});
      },
      "::1");
  EXPECT_EQ(AsString(HttpFetch(origin + "/set", {.timeoutSeconds = 10})), "set");
  EXPECT_EQ(
      AsString(HttpFetch("http://" + redirecting.hostPort() + "/old", {.timeoutSeconds = 10})),
      "plain");
  const std::vector<RecordedRequest> requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].requestLine, "GET /moved HTTP/1.1");
  EXPECT_EQ(requests[1].Header("Host"), server.hostPort());
  EXPECT_EQ(requests[1].Header("Cookie"), "six=1");
}

TEST(HttpFetchWire, MethodsAndBodies) {
  struct Case {
    const char* name;
    std::optional<Text> method;
    std::optional<Text> body;
    bool sent;
    const char* requestLine;
    const char* sentBody;
    bool lengthLine;
  };
  const Case cases[] = {
      {"omitted method", std::nullopt, Text("a=1"), true, "GET /p?x=1 HTTP/1.1", "", false},
      {"lower-case get", Text("get"), std::nullopt, true, "get /p?x=1 HTTP/1.1", "", false},
      {"lower-case post", Text("post"), Text("a=1"), true, "post /p?x=1 HTTP/1.1", "a=1", true},
      {"post without body", Text("POST"), std::nullopt, true, "POST /p?x=1 HTTP/1.1", "", false},
      {"post with empty body", Text("POST"), Text(""), true, "POST /p?x=1 HTTP/1.1", "", false},
      {"head", Text("HEAD"), std::nullopt, false, "", "", false},
      {"put", Text("PUT"), Text("a=1"), false, "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingServer server(Answer("body"));
    ByteSet got = HttpFetch("http://" + server.hostPort() + "/p?x=1",
                            {.method = c.method, .body = c.body, .timeoutSeconds = 10});
    std::vector<RecordedRequest> requests = server.requests();
    if (!c.sent) {
      EXPECT_TRUE(got.empty());
      EXPECT_TRUE(requests.empty());
      continue;
    }
    EXPECT_EQ(AsString(got), "body");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].requestLine, c.requestLine);
    EXPECT_EQ(requests[0].body, c.sentBody);
    const bool zeroLength =
        kWinInet && !c.lengthLine && std::string(c.requestLine).find("GET ") != 0;
    EXPECT_EQ(
        requests[0].Header("Content-Length"),
        c.lengthLine ? std::to_string(std::string(c.sentBody).size()) : (zeroLength ? "0" : ""));
    EXPECT_EQ(requests[0].Header("Content-Type").empty(), !c.lengthLine);
    EXPECT_EQ(requests[0].Header("Expect"), "");
    EXPECT_EQ(requests[0].Header("Accept-Encoding"), "");
  }
}

// The path and query go on the request line as the caller wrote them: percent escapes,
// GBK bytes and a fragment unchanged. Only the space differs: WinINet escapes it as %20,
// where the other build leaves it raw.
TEST(HttpFetchWire, TheTargetGoesOutAsWritten) {
  struct Case {
    std::string target, sent;
  } cases[] = {
      {"/p?q=%E5%8C%97&x=1", "/p?q=%E5%8C%97&x=1"},
      {"/\xB1\xB1?x=\xBE\xA9", "/\xB1\xB1?x=\xBE\xA9"},
      {"/p?a=1#f", "/p?a=1#f"},
      {"/a b?q=c d", kWinInet ? "/a%20b?q=c%20d" : "/a b?q=c d"},
  };
  RecordingServer server(Answer("ok"));
  for (const Case& c : cases)
    EXPECT_EQ(AsString(HttpFetch("http://" + server.hostPort() + c.target, {.timeoutSeconds = 10})),
              "ok")
        << c.target;
  std::vector<RecordedRequest> requests = server.requests();
  ASSERT_EQ(requests.size(), std::size(cases));
  for (std::size_t i = 0; i < requests.size(); ++i)
    EXPECT_EQ(requests[i].requestLine, "GET " + cases[i].sent + " HTTP/1.1");
}

TEST(HttpFetchWire, CallersHeadersGoOutOnceAndInOrder) {
  RecordingServer server(Answer("x"));
  const std::string url = "http://" + server.hostPort() + "/h";
  HttpFetch(url, {.method = Text("POST"),
                  .headers = Text("X-One: 1\r\naccept: text/plain\r\n"),
                  .body = Text("ab"),
                  .timeoutSeconds = 10});
  std::vector<RecordedRequest> requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  std::vector<std::string> lines = requests[0].headerLines;
  auto named = [&lines](const std::string& prefix) {
    return std::count_if(lines.begin(), lines.end(), [&prefix](const std::string& line) {
      return line.size() >= prefix.size() &&
             std::equal(prefix.begin(), prefix.end(), line.begin(),
                        [](char a, char b) { return std::tolower(a) == std::tolower(b); });
    });
  };
  EXPECT_EQ(named("Accept: "), 1);  // the caller's line, no default one
  EXPECT_EQ(named("Accept-Language: "), 1);
  EXPECT_EQ(named("Content-Length: "), 1);
  auto one = std::find(lines.begin(), lines.end(), "X-One: 1");
  auto accept = std::find(lines.begin(), lines.end(), "accept: text/plain");
  ASSERT_NE(one, lines.end());
  EXPECT_EQ(accept, one + 1);
  EXPECT_EQ(requests[0].body, "ab");
}

TEST(HttpFetchReply, RawHeaderBlockAndItsLimit) {
  // The block of Response() without extra lines, and filler lines that bring it to an
  // exact size.
  auto blockOf = [](const std::string& body, const std::vector<std::string>& extra) {
    std::string response = RecordingServer::Response(200, body, extra);
    return response.substr(0, response.find("\r\n\r\n") + 4);
  };
  const std::string base = blockOf("hello", {});
  struct Case {
    std::size_t blockSize;
    bool kept;
  };
  for (Case c : {Case{base.size(), true}, Case{1023, true}, Case{1024, false}, Case{3000, false}}) {
    SCOPED_TRACE(c.blockSize);
    std::vector<std::string> extra;
    if (c.blockSize > base.size()) {
      std::size_t filler = c.blockSize - base.size() - 2 - std::string("X-Fill: ").size();
      extra.push_back("X-Fill: " + std::string(filler, 'f'));
    }
    const std::string block = blockOf("hello", extra);
    ASSERT_EQ(block.size(), c.blockSize);
    RecordingServer server(Answer("hello", extra));
    Text headers = "untouched";
    EXPECT_EQ(AsString(HttpFetch("http://" + server.hostPort() + "/",
                                 {.timeoutSeconds = 10, .responseHeaders = &headers})),
              "hello");
    EXPECT_EQ(headers, c.kept ? block : std::string(1024, ' '));
  }
}

TEST(HttpFetchReply, ErrorStatusBodyAndEmptyBody) {
  RecordingServer server([](const RecordedRequest& r) {
    return r.requestLine.starts_with("GET /missing") ? RecordingServer::Response(404, "gone")
                                                     : RecordingServer::Response(200, "");
  });
  const std::string origin = "http://" + server.hostPort();
  EXPECT_EQ(AsString(HttpFetch(origin + "/missing", {.timeoutSeconds = 10})), "gone");
  Text headers;
  EXPECT_TRUE(
      HttpFetch(origin + "/empty", {.timeoutSeconds = 10, .responseHeaders = &headers}).empty());
  EXPECT_TRUE(headers.starts_with("HTTP/1.1 200 OK\r\n"));
}

TEST(HttpFetchRedirects, FollowedAsABrowserDoes) {
  struct Case {
    const char* name;
    int status;
    const char* method;
    const char* location;
    const char* finalLine;  // "" when the redirect itself is the answer
    const char* finalBody;
  };
  const Case cases[] = {
      {"302 turns a post into a get", 302, "POST", "/next?a=1", "GET /next?a=1 HTTP/1.1", ""},
      {"303 relative location", 303, "POST", "next", "GET /dir/next HTTP/1.1", ""},
      {"307 keeps the post", 307, "POST", "/next", "POST /next HTTP/1.1", "q=1"},
      {"301 keeps a get", 301, "", "/next", "GET /next HTTP/1.1", ""},
      {"https is not followed", 302, "", "https://127.0.0.1/x", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingServer server([&c](const RecordedRequest& r) {
      if (r.requestLine.find("/dir/start") != std::string::npos)
        return RecordingServer::Response(c.status, "moved",
                                         {std::string("Location: ") + c.location});
      return RecordingServer::Response(200, "final");
    });
    ByteSet got = HttpFetch("http://" + server.hostPort() + "/dir/start",
                            {.method = Text(c.method), .body = Text("q=1"), .timeoutSeconds = 10});
    std::vector<RecordedRequest> requests = server.requests();
    if (std::string(c.finalLine).empty()) {
      EXPECT_EQ(AsString(got), "moved");
      EXPECT_EQ(requests.size(), 1u);
      continue;
    }
    EXPECT_EQ(AsString(got), "final");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].requestLine, c.finalLine);
    EXPECT_EQ(requests[1].body, c.finalBody);
    EXPECT_EQ(requests[1].Header("Content-Length").empty(), std::string(c.finalBody).empty());
  }
}

TEST(HttpFetchRedirects, AtMostTen) {
  RecordingServer server([](const RecordedRequest&) {
    return RecordingServer::Response(302, "again", {"Location: /loop"});
  });
  EXPECT_EQ(AsString(HttpFetch("http://" + server.hostPort() + "/loop", {.timeoutSeconds = 10})),
            "again");
  EXPECT_EQ(server.requests().size(), 11u);  // the request and ten redirects
}

// The cookie store is one per process and keyed by host, so every case below uses a
// loopback address of its own, and 127.0.0.1 never receives a cookie in this program.
std::string CookieOf(const RecordingServer& server, std::size_t request) {
  std::vector<RecordedRequest> requests = server.requests();
  return request < requests.size() ? requests[request].Header("Cookie") : "<no request>";
}

TEST(HttpFetchCookies, ComeBackToTheirHostOnly) {
  RecordingServer first(
      [](const RecordedRequest& r) {
        if (r.requestLine.find("/set") != std::string::npos)
          return RecordingServer::Response(200, "set", {"Set-Cookie: alpha=one; Path=/"});
        return RecordingServer::Response(200, "plain");
      },
      "127.0.0.3");
  RecordingServer second(Answer("other"), "127.0.0.4");
  const std::string firstOrigin = "http://" + first.hostPort();
  HttpFetch(firstOrigin + "/set", {.timeoutSeconds = 10});
  HttpFetch(firstOrigin + "/again",
            {.method = Text("POST"), .body = Text("b=2"), .timeoutSeconds = 10});
  HttpFetch("http://" + second.hostPort() + "/set", {.timeoutSeconds = 10});
  EXPECT_EQ(CookieOf(first, 1), "alpha=one");
  EXPECT_EQ(CookieOf(second, 0).find("alpha"), std::string::npos);
}

TEST(HttpFetchCookies, DomainOfAnotherHostIsRefused) {
  RecordingServer setter(
      [](const RecordedRequest&) {
        return RecordingServer::Response(
            200, "x",
            {"Set-Cookie: bravo=stolen; Domain=127.0.0.6; Path=/",
             "Set-Cookie: charlie=wide; Domain=example.com; Path=/", "Set-Cookie: delta=kept"});
      },
      "127.0.0.5");
  RecordingServer victim(Answer("y"), "127.0.0.6");
  HttpFetch("http://" + setter.hostPort() + "/", {.timeoutSeconds = 10});
  HttpFetch("http://" + setter.hostPort() + "/", {.timeoutSeconds = 10});
  HttpFetch("http://" + victim.hostPort() + "/", {.timeoutSeconds = 10});
  const std::string back = CookieOf(setter, 1);
  EXPECT_NE(back.find("delta=kept"), std::string::npos);
  EXPECT_EQ(back.find("bravo"), std::string::npos);
  EXPECT_EQ(back.find("charlie"), std::string::npos);
  EXPECT_EQ(CookieOf(victim, 0).find("bravo"), std::string::npos);
}

TEST(HttpFetchCookies, RecordedOnceMoreForTheWholeHost) {
  // Without a Path attribute the reply's own cookie covers its directory; the copy
  // stored under "http://" and the host covers every path of the host.
  RecordingServer server(
      [](const RecordedRequest& r) {
        if (r.requestLine.find("/deep/page") != std::string::npos)
          return RecordingServer::Response(200, "x", {"Set-Cookie: echo=1"});
        return RecordingServer::Response(200, "y");
      },
      "127.0.0.7");
  const std::string origin = "http://" + server.hostPort();
  HttpFetch(origin + "/deep/page", {.timeoutSeconds = 10});
  HttpFetch(origin + "/elsewhere", {.timeoutSeconds = 10});
  const std::string back = CookieOf(server, 1);
  ASSERT_NE(back.find("echo=1"), std::string::npos);
  EXPECT_EQ(back.find("echo=", back.find("echo=") + 1), std::string::npos);  // only once
}

TEST(HttpFetchCookies, ValueWithoutEqualsSignChangesNothing) {
  RecordingServer server(
      [](const RecordedRequest& r) {
        if (r.requestLine.find("/first") != std::string::npos)
          return RecordingServer::Response(200, "first",
                                           {"Set-Cookie: foxtrotlonely", "Set-Cookie: golf=2"});
        return RecordingServer::Response(200, "second");
      },
      "127.0.0.8");
  const std::string origin = "http://" + server.hostPort();
  EXPECT_EQ(AsString(HttpFetch(origin + "/first", {.timeoutSeconds = 10})), "first");
  EXPECT_EQ(AsString(HttpFetch(origin + "/second", {.timeoutSeconds = 10})), "second");
  const std::string back = CookieOf(server, 1);
  EXPECT_NE(back.find("golf=2"), std::string::npos);
  EXPECT_EQ(back.find("foxtrotlonely"), std::string::npos);
}

// The attributes of a reply's cookie as every build's store takes them: a cookie for
// another path stays away, HttpOnly ones come back, Max-Age keeps a cookie or (at 0)
// removes it, and an Expires date in the past removes it too.
TEST(HttpFetchCookies, AttributesOfTheReplyAreHonoured) {
  RecordingServer server(
      [](const RecordedRequest& r) {
        if (r.requestLine.find("/set") != std::string::npos)
          return RecordingServer::Response(
              200, "set",
              {"Set-Cookie: india=1; HttpOnly; Path=/", "Set-Cookie: juliet=2; Max-Age=3600",
               "Set-Cookie: kilo=3; Path=/only", "Set-Cookie: lima=4; Path=/",
               "Set-Cookie: mike=5; Path=/",
               // A Path longer than 1024 bytes is ignored, as browsers ignore it.
               "Set-Cookie: november=6; Path=/" + std::string(1100, 'n')});
        if (r.requestLine.find("/drop") != std::string::npos)
          return RecordingServer::Response(
              200, "drop",
              {"Set-Cookie: lima=gone; Path=/; Max-Age=0",
               "Set-Cookie: mike=gone; Path=/; Expires=Thu, 01 Jan 1970 00:00:01 GMT"});
        return RecordingServer::Response(200, "plain");
      },
      "127.0.0.9");
  const std::string origin = "http://" + server.hostPort();
  for (const char* path : {"/set", "/next", "/drop", "/after"})
    EXPECT_EQ(AsString(HttpFetch(origin + path, {.timeoutSeconds = 10})).empty(), false) << path;
  const std::string next = CookieOf(server, 1);
  for (const char* cookie : {"india=1", "juliet=2", "lima=4", "mike=5", "november=6"})
    EXPECT_NE(next.find(cookie), std::string::npos) << cookie << " in " << next;
  EXPECT_EQ(next.find("kilo"), std::string::npos) << next;
  const std::string after = CookieOf(server, 3);
  EXPECT_NE(after.find("india=1"), std::string::npos) << after;
  EXPECT_EQ(after.find("lima"), std::string::npos) << after;
  EXPECT_EQ(after.find("mike"), std::string::npos) << after;
}

// After a redirect the header text is the last reply's, which comes from another host: no
// cookie of that reply may reach the first host, by the client's own recording or by the
// engine's. The first host's cookies, those of the redirect reply included, still come
// back to it; the other host's come back to it alone.
TEST(HttpFetchCookies, RedirectToAnotherHostNeverTouchesTheFirstHostsCookies) {
  struct Case {
    const char* name;
    int status;
    const char* method;
  };
  const Case cases[] = {
      {"302 after a get", 302, "GET"},
      {"302 after a post", 302, "POST"},
      {"307 after a get", 307, "GET"},
      {"307 after a post", 307, "POST"},
  };
  int address = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string firstAddress = "127.0.1." + std::to_string(++address);
    RecordingServer other(
        [&firstAddress](const RecordedRequest& r) {
          if (r.requestLine.find("/land") == std::string::npos)
            return RecordingServer::Response(200, "other");
          return RecordingServer::Response(
              200, "landed",
              {"Set-Cookie: sid=stolen; Path=/", "Set-Cookie: evil=1; Path=/",
               "Set-Cookie: wide=1; Domain=" + firstAddress + "; Path=/"});
        },
        "127.0.1." + std::to_string(++address));
    const std::string otherOrigin = "http://" + other.hostPort();
    RecordingServer first(
        [&c, &otherOrigin](const RecordedRequest& r) {
          if (r.requestLine.find("/login") != std::string::npos)
            return RecordingServer::Response(200, "in", {"Set-Cookie: sid=abc; Path=/"});
          if (r.requestLine.find("/go") != std::string::npos)
            return RecordingServer::Response(
                c.status, "moved", {"Location: " + otherOrigin + "/land", "Set-Cookie: hop=a1"});
          return RecordingServer::Response(200, "first");
        },
        firstAddress);
    const std::string firstOrigin = "http://" + first.hostPort();

    HttpFetch(firstOrigin + "/login", {.timeoutSeconds = 10});
    Text headers;
    EXPECT_EQ(AsString(HttpFetch(firstOrigin + "/go", {.method = Text(c.method),
                                                       .body = Text("q=1"),
                                                       .timeoutSeconds = 10,
                                                       .responseHeaders = &headers})),
              "landed");
    ASSERT_NE(headers.find("sid=stolen"), std::string::npos);  // the last reply's block
    HttpFetch(firstOrigin + "/check", {.timeoutSeconds = 10});
    HttpFetch(otherOrigin + "/check", {.timeoutSeconds = 10});

    ASSERT_EQ(first.requests().size(), 3u);
    EXPECT_EQ(CookieOf(first, 1), "sid=abc");
    EXPECT_EQ(CookieOf(first, 2), "sid=abc; hop=a1");
    ASSERT_EQ(other.requests().size(), 2u);
    EXPECT_EQ(CookieOf(other, 0), "");
    EXPECT_EQ(CookieOf(other, 1), "sid=stolen; evil=1");
  }
}

// The store keeps a browser's limits: 50 cookies per host, 4096 bytes of name and value
// per cookie; beyond the count the least recently used go, and the cookies a request
// carried count as used by its reply. Each case's host is a loopback address of its own;
// its /login reply sets `before`, its /set reply (to a request that carries `before`)
// sets `set`, and the request after that carries `back`.
TEST(HttpFetchCookieStore, LimitsOfOneHost) {
  auto lines = [](int from, int to, const std::string& prefix, const std::string& value) {
    std::vector<std::string> out;
    for (int i = from; i < to; ++i)
      out.push_back("Set-Cookie: " + prefix + std::to_string(i) + "=" + value + "; Path=/");
    return out;
  };
  auto pairs = [](int from, int to, const std::string& prefix, const std::string& value) {
    std::string out;
    for (int i = from; i < to; ++i)
      out += (out.empty() ? "" : "; ") + prefix + std::to_string(i) + "=" + value;
    return out;
  };
  struct Case {
    const char* name;
    std::vector<std::string> before;
    std::vector<std::string> set;
    std::string back;
    bool anyOrder = false;  // the cookies that come back, in whatever order
  };
  const Case cases[] = {
      {"300 new cookies keep the 50 set last",
       {},
       lines(0, 300, "n", "v"),
       pairs(250, 300, "n", "v")},
      {"the cookie that the request carried stays",
       {"Set-Cookie: sid=s1; Path=/"},
       lines(0, 60, "m", "v"),
       "sid=s1; " + pairs(11, 60, "m", "v")},
      // WinINet cuts every header line at 4095 bytes, so through it both cookies arrive cut
      // (to 4079 and 4076 bytes of value) and small enough to be kept.
      {"a cookie of 4096 bytes is kept, one of 4097 refused",
       {},
       {"Set-Cookie: big=" + std::string(4093, 'b'), "Set-Cookie: bigger=" + std::string(4091, 'b'),
        "Set-Cookie: small=1"},
       kWinInet
           ? "big=" + std::string(4079, 'b') + "; bigger=" + std::string(4076, 'b') + "; small=1"
           : "big=" + std::string(4093, 'b') + "; small=1"},
      {"an expired cookie removes the stored one",
       {"Set-Cookie: sid=s1; Path=/"},
       {"Set-Cookie: sid=gone; Max-Age=0; Path=/", "Set-Cookie: next=1; Path=/"},
       "next=1"},
      {"a cookie set again at the end of a long reply is kept with its last value",
       {},
       [&] {
         std::vector<std::string> set = {"Set-Cookie: a=1; Path=/"};
         for (const std::string& line : lines(0, 60, "m", "v")) set.push_back(line);
         set.push_back("Set-Cookie: a=2; Path=/");
         return set;
       }(),
       "a=2; " + pairs(11, 60, "m", "v"),
       true},
      {"the carried cookie taken out at the end of a long reply stays out",
       {"Set-Cookie: sid=s1; Path=/"},
       [&] {
         std::vector<std::string> set = {"Set-Cookie: sid=s2; Path=/"};
         for (const std::string& line : lines(0, 60, "m", "v")) set.push_back(line);
         set.push_back("Set-Cookie: sid=gone; Max-Age=0; Path=/");
         return set;
       }(),
       pairs(10, 60, "m", "v"),
       true},
  };
  // The pairs of a Cookie line in one order, for the cases whose order is the store's.
  auto sorted = [](const std::string& line) {
    std::vector<std::string> pairs;
    std::size_t start = 0;
    while (start <= line.size() && !line.empty()) {
      std::size_t end = line.find("; ", start);
      if (end == std::string::npos) end = line.size();
      pairs.push_back(line.substr(start, end - start));
      start = end + 2;
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
  };
  int address = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingServer server(
        [&c](const RecordedRequest& r) {
          if (r.requestLine.find("/login") != std::string::npos)
            return RecordingServer::Response(200, "in", c.before);
          if (r.requestLine.find("/set") != std::string::npos)
            return RecordingServer::Response(200, "set", c.set);
          return RecordingServer::Response(200, "back");
        },
        "127.0.2." + std::to_string(++address));
    const std::string origin = "http://" + server.hostPort();
    if (!c.before.empty()) HttpFetch(origin + "/login", {.timeoutSeconds = 10});
    EXPECT_EQ(AsString(HttpFetch(origin + "/set", {.timeoutSeconds = 10})), "set");
    EXPECT_EQ(AsString(HttpFetch(origin + "/back", {.timeoutSeconds = 10})), "back");
    std::vector<RecordedRequest> requests = server.requests();
    ASSERT_FALSE(requests.empty());
    if (c.anyOrder)
      EXPECT_EQ(sorted(requests.back().Header("Cookie")), sorted(c.back));
    else
      EXPECT_EQ(requests.back().Header("Cookie"), c.back);
  }
}

// A flood of 3 KB cookies from 64 hosts, 60 new ones in each reply, while the ticket
// host's session cookie goes out between the floods: the store holds 3,000 cookies at
// most, the least recently used hosts lose theirs, and the session cookie stays.
TEST(HttpFetchCookieStore, FloodOfManyHostsKeepsTheTotalAndTheSessionCookie) {
  const int kHosts = 64, kEach = 60;
  const std::string value(3000, 'x');
  std::vector<std::string> flood;
  for (int i = 0; i < kEach; ++i)
    flood.push_back("Set-Cookie: f" + std::to_string(i) + "=" + value + "; Path=/");
  RecordingServer ticket(
      [](const RecordedRequest& r) {
        if (r.requestLine.find("/login") != std::string::npos)
          return RecordingServer::Response(200, "in", {"Set-Cookie: JSESSIONID=ticket1; Path=/"});
        return RecordingServer::Response(200, "tickets");
      },
      "127.0.3.1");
  std::vector<std::unique_ptr<RecordingServer>> hosts;
  for (int i = 0; i < kHosts; ++i)
    hosts.push_back(std::make_unique<RecordingServer>(
        [&flood](const RecordedRequest& r) {
          if (r.requestLine.find("/flood") != std::string::npos)
            return RecordingServer::Response(200, "flood", flood);
          return RecordingServer::Response(200, "probe");
        },
        "127.0.3." + std::to_string(10 + i)));
  const std::string ticketOrigin = "http://" + ticket.hostPort();
  HttpFetch(ticketOrigin + "/login", {.timeoutSeconds = 10});
  for (const auto& host : hosts) {
    ASSERT_EQ(AsString(HttpFetch("http://" + host->hostPort() + "/flood", {.timeoutSeconds = 10})),
              "flood");
    HttpFetch(ticketOrigin + "/query", {.timeoutSeconds = 10});
  }
  std::vector<int> kept;  // cookies each flooding host still gets back
  std::size_t total = 0;
  for (const auto& host : hosts) {
    HttpFetch("http://" + host->hostPort() + "/probe", {.timeoutSeconds = 10});
    const std::string back = CookieOf(*host, 1);
    kept.push_back(back.empty() ? 0
                                : 1 + static_cast<int>(std::count(back.begin(), back.end(), ';')));
    total += kept.back();
  }
  // Each host keeps 50 of its 60; 64 × 50 and the session cookie pass 3,000 by 201, which
  // the four hosts flooded first lose, and one cookie of the fifth.
  std::vector<int> expected(kHosts, 50);
  std::fill(expected.begin(), expected.begin() + 4, 0);
  expected[4] = 49;
  EXPECT_EQ(kept, expected);
  EXPECT_EQ(total + 1, kHttpCookiesInAll);
  EXPECT_EQ(CookieOf(*hosts.back(), 1).substr(0, 4), "f10=");
  HttpFetch(ticketOrigin + "/query", {.timeoutSeconds = 10});
  EXPECT_EQ(ticket.requests().back().Header("Cookie"), "JSESSIONID=ticket1");
}

// A second HttpFetch started by a timer inside the first one's wait: each returns its
// own body, the inner one first, even though the outer worker ends during the inner wait.
TEST(HttpFetchNesting, InnerCallReturnsFirst) {
  std::mutex mutex;
  std::condition_variable changed;
  bool innerArrived = false;
  RecordingServer server([&](const RecordedRequest& r) {
    std::unique_lock<std::mutex> lock(mutex);
    if (r.requestLine.find("/outer") != std::string::npos) {
      changed.wait_for(lock, std::chrono::seconds(10), [&] { return innerArrived; });
      return RecordingServer::Response(200, "outer body");
    }
    innerArrived = true;
    changed.notify_all();
    lock.unlock();
    // Answer only once the outer worker has ended (its wait is then done, but nested).
    for (int i = 0; i < 1000 && LiveWorkerThreads() > 1; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return RecordingServer::Response(200, "inner body");
  });
  const std::string origin = "http://" + server.hostPort();
  std::vector<std::string> returned;
  RunFromEventLoop(
      [&] { returned.push_back(AsString(HttpFetch(origin + "/inner", {.timeoutSeconds = 20}))); });
  returned.push_back(AsString(HttpFetch(origin + "/outer", {.timeoutSeconds = 20})));
  EXPECT_THAT(returned, ElementsAre("inner body", "outer body"));
}

// Cancelling the thread's waits, as the program does when its last window closes, makes
// every wait under way give up, the outer one included, before its reply has come, and
// every later one at once, without a request, until the waits are resumed.
TEST(HttpFetchNesting, CancelledWaitsGiveUpUntilResumed) {
  std::mutex mutex;
  std::condition_variable changed;
  int arrived = 0;
  int answered = 0;
  bool released = false;
  RecordingServer server([&](const RecordedRequest&) {
    std::unique_lock<std::mutex> lock(mutex);
    ++arrived;
    changed.notify_all();
    changed.wait_for(lock, std::chrono::seconds(8), [&] { return released; });
    ++answered;
    return RecordingServer::Response(200, "late body");
  });
  const auto arrivedSoFar = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    return arrived;
  };
  const std::string url = "http://" + server.hostPort() + "/held";
  std::vector<std::string> returned;
  // Each step polls with a timer of its own, since a timer stays stopped while a wait
  // runs inside its slot.
  RepeatingTimer startInner;
  RepeatingTimer cancel;
  std::function<void()> cancelStep = [&] {
    if (arrivedSoFar() < 2) return;
    cancel.Stop();
    CancelWorkerWaits();
    returned.push_back(AsString(HttpFetch(url, {.timeoutSeconds = 20})));
  };
  startInner.Start(5, [&] {
    if (arrivedSoFar() < 1) return;
    startInner.Stop();
    cancel.Start(5, cancelStep);
    returned.push_back(AsString(HttpFetch(url, {.timeoutSeconds = 20})));
  });
  returned.push_back(AsString(HttpFetch(url, {.timeoutSeconds = 20})));
  {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(arrived, 2);
    EXPECT_EQ(answered, 0);
  }
  EXPECT_THAT(returned, ElementsAre("", "", ""));

  ResumeWorkerWaits();
  {
    std::lock_guard<std::mutex> lock(mutex);
    released = true;
    changed.notify_all();
  }
  EXPECT_EQ(AsString(HttpFetch(url, {.timeoutSeconds = 20})), "late body");
}

}  // namespace

namespace {

void SetEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
  ::_putenv_s(name, value.c_str());
#else
  ::setenv(name, value.c_str(), 1);
#endif
}

void UnsetEnvironment(const char* name) {
#ifdef _WIN32
  ::_putenv_s(name, "");
#else
  ::unsetenv(name);
#endif
}

// Restores an environment variable when the case ends.
struct ScopedEnvironment {
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    SetEnvironment(name, value);
  }
  ~ScopedEnvironment() {
    if (old_)
      SetEnvironment(name_, *old_);
    else
      UnsetEnvironment(name_);
  }
  const char* name_;
  std::optional<std::string> old_;
};

TEST(HttpFetchRouting, ProxyOnlyWhenGivenNeverFromTheEnvironment) {
  RecordingServer proxy(Answer("via proxy"));
  RecordingServer direct(Answer("direct"));
  ScopedEnvironment http("http_proxy", "http://" + proxy.hostPort());
  ScopedEnvironment all("ALL_PROXY", "http://" + proxy.hostPort());
  // Direct, although the environment names a proxy; a blank proxy text counts as none.
  EXPECT_EQ(AsString(HttpFetch("http://" + direct.hostPort() + "/d",
                               {.proxy = Text(), .timeoutSeconds = 10})),
            "direct");
  EXPECT_EQ(AsString(HttpFetch("http://" + direct.hostPort() + "/d",
                               {.proxy = Text(" \xA1\xA1"), .timeoutSeconds = 10})),
            "direct");
  EXPECT_TRUE(proxy.requests().empty());
  // Through the proxy that is given: the host is never looked up here, the proxy gets the
  // full URL on the request line.
  EXPECT_EQ(AsString(HttpFetch("http://service.example/TrainQuery/a.do?x=1",
                               {.method = Text("POST"),
                                .proxy = Text(proxy.hostPort()),
                                .body = Text("k=v"),
                                .timeoutSeconds = 10})),
            "via proxy");
  std::vector<RecordedRequest> requests = proxy.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].requestLine,
            kWinInet ? "POST http://service.example:80/TrainQuery/a.do?x=1 HTTP/1.1"
                     : "POST http://service.example/TrainQuery/a.do?x=1 HTTP/1.1");
  EXPECT_EQ(requests[0].Header("Host"), "service.example");
  EXPECT_EQ(requests[0].Header("Proxy-Connection"), "");
  EXPECT_EQ(requests[0].body, "k=v");
  EXPECT_EQ(direct.requests().size(), 2u);
}

TEST(HttpFetchRouting, CredentialsAnswerTheServersChallenge) {
  RecordingServer server([](const RecordedRequest& r) {
    if (r.Header("Authorization").empty())
      return RecordingServer::Response(401, "who", {"WWW-Authenticate: Basic realm=\"q\""});
    return RecordingServer::Response(200, "welcome");
  });
  EXPECT_EQ(
      AsString(HttpFetch("http://" + server.hostPort() + "/",
                         {.timeoutSeconds = 10, .userName = Text("user"), .password = Text("pw")})),
      "welcome");
  std::vector<RecordedRequest> requests = server.requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().Header("Authorization"), "Basic dXNlcjpwdw==");
}

TEST(HttpFetchRouting, LineBreaksInTheUrlSendNothing) {
  RecordingServer server(Answer("x"));
  for (const std::string tail : {"/a\r\nX-Injected: 1", "/a?q=\nb", "/a?q=\r"}) {
    SCOPED_TRACE(tail);
    EXPECT_TRUE(HttpFetch("http://" + server.hostPort() + tail, {.timeoutSeconds = 10}).empty());
  }
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace

namespace {

// A server that keeps every connection open for more requests (no "Connection: close").
// The client reuses its libcurl handle from request to request on a thread; still no
// connection and no credentials may outlive the request (or redirect hop) that made them.
// WinINet keeps idle connections in a pool of the process that no request can opt out of,
// so on Windows later requests may come over an earlier connection; the credentials must
// still go with their own request only.
TEST(HttpFetchConnections, NothingCarriesOverToTheNextRequest) {
  std::mutex mutex;
  std::vector<std::pair<int, RecordedRequest>> seen;  // connection number, request
  int connectionCount = 0;
  ScriptedServer server([&](int socket, const ScriptedServer&) {
    int connection;
    {
      std::lock_guard<std::mutex> lock(mutex);
      connection = connectionCount++;
    }
    for (;;) {
      RecordedRequest request;
      if (!ReadHttpRequest(socket, request, 2000)) return;
      std::string status = "200 OK", body = "open", extra;
      if (request.requestLine.find("/private") != std::string::npos) {
        if (request.Header("Authorization").empty()) {
          status = "401 Unauthorized";
          body = "who";
          extra = "WWW-Authenticate: Basic realm=\"q\"\r\n";
        } else {
          body = "secret";
        }
      } else if (request.requestLine.find("/moved") != std::string::npos) {
        status = "302 Found";
        body = "moved";
        extra = "Location: /open\r\n";
      }
      {
        std::lock_guard<std::mutex> lock(mutex);
        seen.emplace_back(connection, request);
      }
      if (!WriteAll(socket, "HTTP/1.1 " + status + "\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\n" + extra + "\r\n" + body))
        return;
    }
  });
  const std::string origin = "http://" + server.hostPort();
  // The worker's routine run right here, so that every request goes through this thread's
  // one handle.
  auto workHere = [](const std::string& url, const Text& userName, const Text& password) {
    FetchHandoff record;
    WriteFetchRequest(record, FetchRequest{url, "GET", "", userName, password, "", ""});
    record.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    return HttpWorker(&record) == 1 ? AsString(ReadFetchReply(record).body) : "<no reply>";
  };
  EXPECT_EQ(workHere(origin + "/private", "user", "pw"), "secret");
  std::size_t withCredentials = 0;
  {
    std::lock_guard<std::mutex> lock(mutex);
    withCredentials = seen.size();
  }
  EXPECT_EQ(workHere(origin + "/moved", "", ""), "open");
  EXPECT_EQ(workHere(origin + "/private", "", ""), "who");
  EXPECT_EQ(AsString(HttpFetch(origin + "/open", {.timeoutSeconds = 10})), "open");

  std::lock_guard<std::mutex> lock(mutex);
  ASSERT_GE(withCredentials, 1u);
  ASSERT_GE(seen.size(), withCredentials + 4);
  if (!kWinInet) {
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(connectionCount));
  }
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(seen[i].second.requestLine);
    // Each request on a connection of its own.
    if (!kWinInet) {
      EXPECT_EQ(seen[i].first, static_cast<int>(i));
    }
    if (i >= withCredentials) {
      EXPECT_EQ(seen[i].second.Header("Authorization"), "");
    }
  }
  EXPECT_EQ(seen[withCredentials - 1].second.Header("Authorization"), "Basic dXNlcjpwdw==");
}

TEST(HttpFetchWire, CallersContentTypeReplacesTheDefaultOnce) {
  RecordingServer server(Answer("ok"));
  EXPECT_EQ(AsString(HttpFetch("http://" + server.hostPort() + "/f",
                               {.method = Text("POST"),
                                .headers = Text("Content-Type: text/xml\r\n"),
                                .body = Text("<a/>"),
                                .timeoutSeconds = 10})),
            "ok");
  std::vector<RecordedRequest> requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Header("Content-Type"), "text/xml");
  EXPECT_EQ(requests[0].Header("Content-Length"), "4");
  EXPECT_EQ(requests[0].body, "<a/>");
}

}  // namespace

namespace {

// The bytes of a literal, zero bytes inside included.
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

std::string StreamOf(const FetchHandoff& record) {
  return std::string(record.stream.begin(), record.stream.end());
}

TEST(FetchHandoffRecord, RequestAndReplyLayoutsExactly) {
  FetchHandoff record;
  WriteFetchRequest(record, FetchRequest{"http://h/p", "POST", "", "u", "pw", "X: 1\r\n", "a=1"});
  const std::string request = Bytes("Korvane\0http://h/p\0POST\0\0u\0pw\0X: 1\r\n\0a=1\0");
  EXPECT_EQ(StreamOf(record), request);
  std::optional<FetchRequest> read = ReadFetchRequest(record);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->url, "http://h/p");
  EXPECT_EQ(read->userName, "u");
  EXPECT_EQ(read->password, "pw");
  EXPECT_EQ(read->headers, "X: 1\r\n");
  EXPECT_EQ(read->body, "a=1");

  // The reply goes over the request from the start; request bytes past its end stay.
  WriteFetchReply(record, "H", ByteSet{'b', 0, 'c'});
  const std::string reply = Bytes("Korvane_OK\0H\0\x03\0\0\0b\0c");
  EXPECT_EQ(StreamOf(record).substr(0, reply.size()), reply);
  EXPECT_EQ(StreamOf(record).substr(reply.size()), request.substr(reply.size()));
  FetchReply back = ReadFetchReply(record);
  EXPECT_EQ(back.marker, "Korvane_OK");
  EXPECT_EQ(back.headerText, "H");
  EXPECT_EQ(back.body, (ByteSet{'b', 0, 'c'}));
  EXPECT_FALSE(ReadFetchRequest(record));  // no longer a request
}

TEST(FetchHandoffRecord, TextsEndAtTheirFirstZeroAndShiftNothing) {
  // A header text with a zero inside, followed by bytes shaped like a byte count and a
  // body: only what stands before the zero is the text, and the real body reads back.
  FetchHandoff record;
  WriteFetchReply(record, Bytes("X: a\0\x05\0\0\0forge"), ByteSet{'r', 'e', 'a', 'l'});
  FetchReply back = ReadFetchReply(record);
  EXPECT_EQ(back.headerText, "X: a");
  EXPECT_EQ(back.body, (ByteSet{'r', 'e', 'a', 'l'}));

  WriteFetchRequest(record, FetchRequest{Bytes("http://h/\0x"), "GET", "", "", "", "", "b"});
  std::optional<FetchRequest> read = ReadFetchRequest(record);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->url, "http://h/");
  EXPECT_EQ(read->method, "GET");
  EXPECT_EQ(read->body, "b");
}

// The last reader takes the reply out of the record: the same items as reading it back,
// the record left empty.
TEST(FetchHandoffRecord, TakingTheReplyGivesWhatReadingGives) {
  const std::string cases[] = {
      Bytes("Korvane_OK\0H\0\x03\0\0\0b\0c"),
      Bytes("Korvane_OK\0H\0\x03\0\0\0b\0cstale request bytes\0"),
      Bytes("Korvane_OK\0\0\0\0\0\0"),
      Bytes("Korvane_OK\0H\0\x09\0\0\0abc"),
      Bytes("Korvane\0http://h/\0GET\0\0\0\0\0\0"),
      "",
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(::testing::PrintToString(bytes));
    FetchHandoff record;
    record.stream.assign(bytes.begin(), bytes.end());
    const FetchReply read = ReadFetchReply(record);
    const FetchReply taken = TakeFetchReply(record);
    EXPECT_EQ(taken.marker, read.marker);
    EXPECT_EQ(taken.headerText, read.headerText);
    EXPECT_EQ(taken.body, read.body);
    EXPECT_TRUE(record.stream.empty());
  }
}

TEST(FetchHandoffRecord, CutOrForeignRecordsGiveNothing) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"other marker", Bytes("Korvan\0a\0b\0c\0d\0e\0f\0g\0")},
      {"cut after the url", Bytes("Korvane\0http://h/\0")},
      {"no final zero", Bytes("Korvane\0a\0b\0c\0d\0e\0f\0g")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FetchHandoff record;
    record.stream.assign(c.bytes.begin(), c.bytes.end());
    EXPECT_FALSE(ReadFetchRequest(record));
    EXPECT_EQ(HttpWorker(&record), 0);
    EXPECT_EQ(StreamOf(record), c.bytes);  // the worker wrote no reply
  }
  EXPECT_EQ(HttpWorker(nullptr), 0);
  // A reply whose byte count runs past the end reads as an empty body.
  FetchHandoff cut;
  const std::string bytes = Bytes("Korvane_OK\0H\0\x09\0\0\0abc");
  cut.stream.assign(bytes.begin(), bytes.end());
  EXPECT_EQ(ReadFetchReply(cut).marker, "Korvane_OK");
  EXPECT_TRUE(ReadFetchReply(cut).body.empty());
}

}  // namespace
