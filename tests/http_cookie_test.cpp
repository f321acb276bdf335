// The cookie store of HttpFetch against loopback servers that record each request: which
// cookies a reply leaves, for which host and path, and the limits the store keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "net/http_fetch.h"
#include "platform/http_client.h"
#include "support/recording_server.h"

namespace {

// WinINet cuts every header line at 4095 bytes (see the limits below).
#ifdef _WIN32
constexpr bool kWinInet = true;
#else
constexpr bool kWinInet = false;
#endif

std::string AsString(const ByteSet& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

RecordingServer::Responder Answer(const std::string& body) {
  return [body](const RecordedRequest&) { return RecordingServer::Response(200, body); };
}

// The cookie store is one per process and keyed by host, so every case below uses a
// loopback address of its own, and 127.0.0.1 never receives a cookie in this program.
std::string CookieOf(const RecordingServer& server, std::size_t request) {
  std::vector<RecordedRequest> requests = server.requests();
  return request < requests.size() ? requests[request].Header("Cookie") : "<no request>";
}

// Each case's host sets cookies in its reply to the first request; the Cookie line of the
// second request to it shows which came back, and a host of its own, asked last, shows
// that none of them went where it does not belong.
TEST(HttpFetchCookies, EachReplyLeavesItsCookiesForItsHostAlone) {
  struct Case {
    const char* name;
    const char* address;
    const char* firstPath;  // the request whose reply sets the cookies
    std::vector<std::string> setCookies;
    const char* secondPath;  // then this one, a POST when `post`
    bool post;
    const char* wholeLine;                // the second request's whole Cookie line, or null
    std::vector<std::string> backOnce;    // each exactly once in that line
    std::vector<std::string> neverBack;   // never in it
    const char* otherAddress;             // the host asked last
    std::vector<std::string> neverOther;  // never in the Cookie line of its request
  };
  const Case cases[] = {
      {"a cookie comes back to its own host only",
       "127.0.0.3",
       "/set",
       {"Set-Cookie: alpha=one; Path=/"},
       "/again",
       true,
       "alpha=one",
       {"alpha=one"},
       {},
       "127.0.0.4",
       {"alpha"}},
      {"a Domain of another host is refused",
       "127.0.0.5",
       "/",
       {"Set-Cookie: bravo=stolen; Domain=127.0.0.6; Path=/",
        "Set-Cookie: charlie=wide; Domain=example.com; Path=/", "Set-Cookie: delta=kept"},
       "/",
       false,
       nullptr,
       {"delta=kept"},
       {"bravo", "charlie"},
       "127.0.0.6",
       {"bravo"}},
      // Without a Path attribute the reply's own cookie covers its directory; the copy
      // stored under "http://" and the host covers every path of the host.
      {"a cookie is recorded once more for the whole host",
       "127.0.0.7",
       "/deep/page",
       {"Set-Cookie: echo=1"},
       "/elsewhere",
       false,
       nullptr,
       {"echo=1"},
       {},
       nullptr,
       {}},
      {"a value without an equals sign changes nothing",
       "127.0.0.8",
       "/first",
       {"Set-Cookie: foxtrotlonely", "Set-Cookie: golf=2"},
       "/second",
       false,
       nullptr,
       {"golf=2"},
       {"foxtrotlonely"},
       nullptr,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string firstPath = c.firstPath;
    RecordingServer server(
        [&c, &firstPath](const RecordedRequest& r) {
          if (r.requestLine.find(" " + firstPath + " ") != std::string::npos)
            return RecordingServer::Response(200, "set", c.setCookies);
          return RecordingServer::Response(200, "plain");
        },
        c.address);
    const std::string origin = "http://" + server.hostPort();
    EXPECT_EQ(AsString(HttpFetch(origin + c.firstPath, {.timeoutSeconds = 10}).body), "set");
    HttpFetchOptions second{.timeoutSeconds = 10};
    if (c.post) {
      second.method = Text("POST");
      second.body = Text("b=2");
    }
    EXPECT_EQ(AsString(HttpFetch(origin + c.secondPath, second).body),
              firstPath == c.secondPath ? "set" : "plain");
    const std::string back = CookieOf(server, 1);
    if (c.wholeLine) {
      EXPECT_EQ(back, c.wholeLine);
    }
    for (const std::string& cookie : c.backOnce) {
      const std::size_t at = back.find(cookie);
      EXPECT_NE(at, std::string::npos) << cookie << " in " << back;
      EXPECT_EQ(back.find(cookie, at + 1), std::string::npos) << cookie << " twice in " << back;
    }
    for (const std::string& name : c.neverBack)
      EXPECT_EQ(back.find(name), std::string::npos) << name << " in " << back;
    if (!c.otherAddress) continue;
    RecordingServer other(Answer("other"), c.otherAddress);
    EXPECT_EQ(
        AsString(
            HttpFetch("http://" + other.hostPort() + c.firstPath, {.timeoutSeconds = 10}).body),
        "other");
    const std::string toOther = CookieOf(other, 0);
    for (const std::string& name : c.neverOther)
      EXPECT_EQ(toOther.find(name), std::string::npos) << name << " in " << toOther;
  }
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
    EXPECT_EQ(AsString(HttpFetch(origin + path, {.timeoutSeconds = 10}).body).empty(), false)
        << path;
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
                                                       .responseHeaders = &headers})
                           .body),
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
    EXPECT_EQ(AsString(HttpFetch(origin + "/set", {.timeoutSeconds = 10}).body), "set");
    EXPECT_EQ(AsString(HttpFetch(origin + "/back", {.timeoutSeconds = 10}).body), "back");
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
    ASSERT_EQ(
        AsString(HttpFetch("http://" + host->hostPort() + "/flood", {.timeoutSeconds = 10}).body),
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

}  // namespace
