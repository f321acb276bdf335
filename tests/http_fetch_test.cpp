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

  EXPECT_EQ(AsString(HttpFetch(getUrl, {.proxy = Text(), .timeoutSeconds = 10}).body), "ok");
  EXPECT_EQ(
      AsString(
          HttpFetch(postUrl,
                    {.method = Text("POST"), .proxy = Text(), .body = form, .timeoutSeconds = 10})
              .body),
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
  EXPECT_EQ(AsString(HttpFetch(origin + "/set", {.timeoutSeconds = 10}).body), "set");
  EXPECT_EQ(
      AsString(HttpFetch("http://" + redirecting.hostPort() + "/old", {.timeoutSeconds = 10}).body),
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
                            {.method = c.method, .body = c.body, .timeoutSeconds = 10})
                      .body;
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
    EXPECT_EQ(
        AsString(HttpFetch("http://" + server.hostPort() + c.target, {.timeoutSeconds = 10}).body),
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
                                 {.timeoutSeconds = 10, .responseHeaders = &headers})
                           .body),
              "hello");
    EXPECT_EQ(headers, c.kept ? block : std::string(1024, ' '));
  }
}

// Only a final answer of 200 gives its body; any other status is a failure that names it.
TEST(HttpFetchReply, ErrorStatusIsAFailureAndAnEmptyBodyIsNot) {
  RecordingServer server([](const RecordedRequest& r) {
    if (r.requestLine.starts_with("GET /missing")) return RecordingServer::Response(404, "gone");
    if (r.requestLine.starts_with("GET /broken")) return RecordingServer::Response(500, "oops");
    return RecordingServer::Response(200, "");
  });
  const std::string origin = "http://" + server.hostPort();
  struct Case {
    const char* path;
    FetchOutcome outcome;
    int status;
    const char* reported;  // the line on standard error after "failed: "; none when empty
  };
  const Case cases[] = {{"/missing", FetchOutcome::kErrorStatus, 404, "error status 404"},
                        {"/broken", FetchOutcome::kErrorStatus, 500, "error status 500"},
                        {"/empty", FetchOutcome::kAnswered, 200, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Text headers = "untouched";
    testing::internal::CaptureStderr();
    const HttpFetchResult got =
        HttpFetch(origin + c.path, {.timeoutSeconds = 10, .responseHeaders = &headers});
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(got.body.empty());
    EXPECT_EQ(got.outcome, c.outcome);
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(headers.starts_with("HTTP/1.1 200 OK\r\n"), c.status == 200);
    EXPECT_EQ(reported, std::string(c.reported).empty()
                            ? ""
                            : "quenlor: request " + std::string(c.path) + " to " +
                                  server.hostPort() + " failed: " + c.reported + "\n");
  }
  // A request that reaches no server names its host too.
  const std::string refused = "127.0.0.1:" + std::to_string(UnusedLoopbackPort());
  testing::internal::CaptureStderr();
  EXPECT_EQ(HttpFetch("http://" + refused + "/TrainQuery/a.do?x=1", {.timeoutSeconds = 10}).outcome,
            FetchOutcome::kUnreached);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "quenlor: request /TrainQuery/a.do?x=1 to " + refused + " failed: no connection\n");
  // A path of what the user typed is quoted at 80 bytes.
  const std::string typed(60000, 'X');
  testing::internal::CaptureStderr();
  HttpFetch("http://" + refused + "/a.do?v=%1B" + typed, {.timeoutSeconds = 10});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "quenlor: request /a.do?v=%1B" +
                                                        typed.substr(0, 69) + "... to " + refused +
                                                        " failed: no connection\n");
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
    const HttpFetchResult got =
        HttpFetch("http://" + server.hostPort() + "/dir/start",
                  {.method = Text(c.method), .body = Text("q=1"), .timeoutSeconds = 10});
    std::vector<RecordedRequest> requests = server.requests();
    if (std::string(c.finalLine).empty()) {
      // A redirect not followed is the final answer, and not one of 200.
      EXPECT_TRUE(got.body.empty());
      EXPECT_EQ(got.outcome, FetchOutcome::kErrorStatus);
      EXPECT_EQ(got.status, c.status);
      EXPECT_EQ(requests.size(), 1u);
      continue;
    }
    EXPECT_EQ(AsString(got.body), "final");
    EXPECT_EQ(got.outcome, FetchOutcome::kAnswered);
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
  const HttpFetchResult got =
      HttpFetch("http://" + server.hostPort() + "/loop", {.timeoutSeconds = 10});
  EXPECT_EQ(got.outcome, FetchOutcome::kErrorStatus);  // the last redirect is the answer
  EXPECT_EQ(got.status, 302);
  EXPECT_EQ(server.requests().size(), 11u);  // the request and ten redirects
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
  RunFromEventLoop([&] {
    returned.push_back(AsString(HttpFetch(origin + "/inner", {.timeoutSeconds = 20}).body));
  });
  returned.push_back(AsString(HttpFetch(origin + "/outer", {.timeoutSeconds = 20}).body));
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
    returned.push_back(AsString(HttpFetch(url, {.timeoutSeconds = 20}).body));
  };
  startInner.Start(5, [&] {
    if (arrivedSoFar() < 1) return;
    startInner.Stop();
    cancel.Start(5, cancelStep);
    returned.push_back(AsString(HttpFetch(url, {.timeoutSeconds = 20}).body));
  });
  returned.push_back(AsString(HttpFetch(url, {.timeoutSeconds = 20}).body));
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
  EXPECT_EQ(AsString(HttpFetch(url, {.timeoutSeconds = 20}).body), "late body");
}

// A wait given up by a handler inside it, or cut by the program's end, ends the call as
// cancelled, never as timed out; standard error says so for the program's end and where the
// caller asks, not for a request that a newer one replaces.
TEST(HttpFetchNesting, AWaitGivenUpOrCutByTheEndIsCancelled) {
  std::mutex mutex;
  std::condition_variable changed;
  int arrived = 0;
  bool released = false;
  RecordingServer server([&](const RecordedRequest&) {
    std::unique_lock<std::mutex> lock(mutex);
    ++arrived;
    changed.wait_for(lock, std::chrono::seconds(8), [&] { return released; });
    return RecordingServer::Response(200, "late body");
  });
  const auto arrivedSoFar = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    return arrived;
  };
  const std::string url = "http://" + server.hostPort() + "/held";
  const struct {
    const char* name;
    bool told;
    bool programEnds;
    bool reported;
  } cases[] = {
      {"given up", false, false, false},
      {"given up, said", true, false, true},
      {"the program ending", false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FetchWait wait;
    wait.toldWhenAbandoned = c.told;
    const int before = arrivedSoFar();
    RepeatingTimer giveUp;
    giveUp.Start(5, [&] {
      if (arrivedSoFar() <= before) return;
      giveUp.Stop();
      if (c.programEnds) {
        CancelWorkerWaits();
      } else {
        AbandonFetch(wait);
      }
    });
    testing::internal::CaptureStderr();
    const HttpFetchResult got = HttpFetch(url, {.timeoutSeconds = 20, .wait = &wait});
    const std::string reported = testing::internal::GetCapturedStderr();
    ResumeWorkerWaits();
    EXPECT_EQ(got.outcome, FetchOutcome::kCancelled);
    EXPECT_TRUE(got.body.empty());
    EXPECT_EQ(reported,
              c.reported ? "quenlor: request /held to " + server.hostPort() + " failed: cancelled\n"
                         : "");
  }
  std::lock_guard<std::mutex> lock(mutex);
  released = true;
  changed.notify_all();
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
                               {.proxy = Text(), .timeoutSeconds = 10})
                         .body),
            "direct");
  EXPECT_EQ(AsString(HttpFetch("http://" + direct.hostPort() + "/d",
                               {.proxy = Text(" \xA1\xA1"), .timeoutSeconds = 10})
                         .body),
            "direct");
  EXPECT_TRUE(proxy.requests().empty());
  // Through the proxy that is given: the host is never looked up here, the proxy gets the
  // full URL on the request line.
  EXPECT_EQ(AsString(HttpFetch("http://service.example/TrainQuery/a.do?x=1",
                               {.method = Text("POST"),
                                .proxy = Text(proxy.hostPort()),
                                .body = Text("k=v"),
                                .timeoutSeconds = 10})
                         .body),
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
                         {.timeoutSeconds = 10, .userName = Text("user"), .password = Text("pw")})
                   .body),
      "welcome");
  std::vector<RecordedRequest> requests = server.requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().Header("Authorization"), "Basic dXNlcjpwdw==");
}

TEST(HttpFetchRouting, LineBreaksInTheUrlSendNothing) {
  RecordingServer server(Answer("x"));
  for (const std::string tail : {"/a\r\nX-Injected: 1", "/a?q=\nb", "/a?q=\r"}) {
    SCOPED_TRACE(tail);
    EXPECT_TRUE(
        HttpFetch("http://" + server.hostPort() + tail, {.timeoutSeconds = 10}).body.empty());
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
  EXPECT_EQ(AsString(HttpFetch(origin + "/open", {.timeoutSeconds = 10}).body), "open");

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
                                .timeoutSeconds = 10})
                         .body),
            "ok");
  std::vector<RecordedRequest> requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Header("Content-Type"), "text/xml");
  EXPECT_EQ(requests[0].Header("Content-Length"), "4");
  EXPECT_EQ(requests[0].body, "<a/>");
}

}  // namespace
