// HttpFetch against servers that misbehave. Throughout each case a 200 ms timer keeps
// ticking on the calling thread, and every worker, abandoned or not, has ended before the
// next case starts.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "net/http_fetch.h"
#include "platform/worker_wait.h"
#include "support/event_timer.h"
#include "support/recording_server.h"

namespace {

using namespace std::chrono_literals;

std::string AsString(const ByteSet& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Sleeps in small steps until `server` stops or `total` has passed.
void Idle(const ScriptedServer& server, std::chrono::milliseconds total) {
  for (auto slept = 0ms; slept < total && !server.stopping(); slept += 20ms)
    std::this_thread::sleep_for(20ms);
}

std::string Head(const std::string& length, const std::vector<std::string>& extra = {}) {
  std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n";
  if (!length.empty()) head += "Content-Length: " + length + "\r\n";
  for (const std::string& line : extra) head += line + "\r\n";
  return head + "\r\n";
}

// Sends `bytes` and ends the connection either with a reset or with a plain close, once
// the peer's side has acknowledged every byte: a close discards what the peer has not
// yet taken (a reset always, a plain close when the request was not read to its end),
// while what the peer's side holds stays readable before the reset. Where the system
// does not tell what is unacknowledged, a pause stands in for that wait.
void SendThenEnd(int socket, const ScriptedServer& server, const std::string& bytes, bool reset) {
  WriteAll(socket, bytes);
  std::optional<int> unsent = UnsentBytes(socket);
  if (!unsent) Idle(server, 200ms);
  for (; unsent && *unsent > 0 && !server.stopping(); unsent = UnsentBytes(socket))
    std::this_thread::sleep_for(1ms);
  if (reset) ResetOnClose(socket);
}

class HostileServer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WaitForAllWorkerThreads(10s));
    ticker_.Start(200, [this] { ++ticks_; });
  }
  void TearDown() override {
    ticker_.Stop();
    // An abandoned worker's transfer ends by itself, and soon.
    EXPECT_TRUE(WaitForAllWorkerThreads(10s));
  }

  HttpFetchResult Fetch(const std::string& hostPort, int timeoutSeconds, Text* headers = nullptr) {
    return HttpFetch("http://" + hostPort + "/TrainQuery/x.jsp", {.method = Text("POST"),
                                                                  .body = Text("a=1"),
                                                                  .timeoutSeconds = timeoutSeconds,
                                                                  .responseHeaders = headers});
  }

  RepeatingTimer ticker_;
  int ticks_ = 0;
};

// WinINet reads some broken replies as replies, and no option of it refuses them: bytes
// that are not HTTP as a reply of HTTP/0.9 (whose body is what follows their first line),
// a header line with a zero byte as the line up to the zero, and a folded first header
// line as a header line of its own. Never, on any build, do the bytes after the zero come
// out as the body.
#ifdef _WIN32
constexpr bool kWinInet = true;
#else
constexpr bool kWinInet = false;
#endif

struct HostileCase {
  const char* name;
  ScriptedServer::Script script;
  bool untilTimeout;     // the caller gets its answer only at the deadline
  std::string body;      // what the caller gets
  FetchOutcome outcome;  // and what it is told
};

TEST_F(HostileServer, EachMisbehaviourGivesItsResult) {
  std::string binary("\xff\xfe\x00 a\x00\xc3\x28\x80\xe4\xb8", 11);
  binary += std::string(2000, '\0') + "end";
  std::string chunked =
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
      "4\r\nabcd\r\n3\r\nefg\r\n0\r\n\r\n";
  const std::string partial(3000, 'r');
  const HostileCase cases[] = {
      {"accepts and never answers",
       [](int s, const ScriptedServer& server) {
         RecordedRequest request;
         ReadHttpRequest(s, request);
         Idle(server, 30s);
       },
       true, "", FetchOutcome::kTimedOut},
      {"sends its headers, then the body too slowly",
       [](int s, const ScriptedServer& server) {
         RecordedRequest request;
         ReadHttpRequest(s, request);
         WriteAll(s, Head("1000"));
         for (int i = 0; i < 1000 && !server.stopping(); ++i) {
           if (!WriteAll(s, "s")) break;
           Idle(server, 100ms);
         }
       },
       true, "", FetchOutcome::kTimedOut},
      {"resets the connection in the middle of the body",
       [&partial](int s, const ScriptedServer& server) {
         RecordedRequest request;
         ReadHttpRequest(s, request);
         SendThenEnd(s, server, Head("10000") + partial, true);
       },
       false, partial, FetchOutcome::kAnswered},
      {"closes the connection in the middle of the body",
       [&partial](int s, const ScriptedServer& server) {
         RecordedRequest request;
         ReadHttpRequest(s, request);
         SendThenEnd(s, server, Head("10000") + partial, false);
       },
       false, partial, FetchOutcome::kAnswered},
      {"closes at once without answering",
       [](int s, const ScriptedServer&) {
         RecordedRequest request;
         ReadHttpRequest(s, request);
         ShutdownBoth(s);
       },
       false, "", FetchOutcome::kUnreadable},
      {"answers with bytes that are not HTTP",
       [](int s, const ScriptedServer& server) {
         RecordedRequest request;
         ReadHttpRequest(s, request);
         SendThenEnd(s, server, "\x16\x03\x01 this is not a response\r\n\r\n", false);
       },
       false, kWinInet ? "\r\n" : "",
       kWinInet ? FetchOutcome::kAnswered : FetchOutcome::kUnreadable},
      {"sends invalid UTF-8 and zero bytes",
       [&binary](int s, const ScriptedServer& server) {
         RecordedRequest request;
         ReadHttpRequest(s, request);
         SendThenEnd(s, server, Head(std::to_string(binary.size())) + binary, false);
       },
       false, binary, FetchOutcome::kAnswered},
      {"sends a chunked body",
       [&chunked](int s, const ScriptedServer& server) {
         RecordedRequest request;
         ReadHttpRequest(s, request);
         SendThenEnd(s, server, chunked, false);
       },
       false, "abcdefg", FetchOutcome::kAnswered},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer server(c.script);
    ticks_ = 0;
    HttpFetchResult got = Fetch(server.hostPort(), c.untilTimeout ? 1 : 30);
    if (!c.untilTimeout) {
      // Returned because the worker ended, not at the deadline.
      EXPECT_EQ(LiveWorkerThreads(), 0);
    } else {
      EXPECT_GE(ticks_, 1);  // the window kept running during the wait
    }
    EXPECT_EQ(AsString(got.body), c.body);
    EXPECT_EQ(got.outcome, c.outcome);
    EXPECT_EQ(server.connections(), 1);
    EXPECT_TRUE(WaitForAllWorkerThreads(10s));
  }
}

// A header line of exactly `size` bytes, its CR LF included.
std::string LineOf(const std::string& name, std::size_t size) {
  return name + ": " + std::string(size - name.size() - 4, 'x');
}

// A header block of exactly `size` bytes (status line and empty line included) that sets
// the cookie "whole=1" and announces a body of 2 bytes.
std::string BlockOf(std::size_t size) {
  std::string block = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nSet-Cookie: whole=1; Path=/\r\n";
  while (block.size() + 1000 + 2 + 16 < size) block += LineOf("X-Fill", 1000) + "\r\n";
  return block + LineOf("X-Last", size - block.size() - 2) + "\r\n\r\n";
}

std::string SetCookieLines(int count, const std::function<std::string(int)>& cookie) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += "Set-Cookie: " + cookie(i) + "\r\n";
  return lines;
}

// Through WinINet (the Windows build) some of these go otherwise, and no option of it
// changes that: it cuts every header line at 4095 bytes, so that it never shows a line of
// 100 KiB; it reads a header line with a zero byte as the line up to the zero, a folded
// first header line as a line of its own, and a block that the connection cuts as the
// lines that came whole.
// A reply is read with its whole header block or not at all: the caller gets either that
// block (when it is shorter than 1024 bytes) or 1024 spaces, never a part of it; a block
// that the client refuses, or that the connection cuts, is a failure: the empty body, no
// header text, and no cookie. Each case has a loopback address of its own, so that the Cookie
// header of the next request to it shows exactly the cookies that the case's reply left in the
// store.
TEST_F(HostileServer, HeaderAnomaliesGiveTheWholeBlockOrAFailure) {
  const std::string spaces(1024, ' ');
  const std::string untouched = "untouched";  // the caller's header text, left as it was
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n";
  const std::string trailerBlock =
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nSet-Cookie: head=1; Path=/\r\n\r\n";
  const std::string shortCookies = SetCookieLines(
      10000, [](int i) { return "many" + std::to_string(i) + "=v" + std::to_string(i); });
  const std::string pathCookies = SetCookieLines(
      10000, [](int i) { return "c" + std::to_string(i) + "=v" + std::to_string(i) + "; Path=/"; });
  std::string lastFifty;  // of the short cookies: the per-host limit keeps those set last
  for (int i = 10000 - 50; i < 10000; ++i)
    lastFifty +=
        (lastFifty.empty() ? "" : "; ") + ("many" + std::to_string(i)) + "=v" + std::to_string(i);
  struct Case {
    const char* name;
    std::string reply;
    std::string headers;      // the header text the caller gets
    std::string body;         // the body the caller gets
    std::string cookiesBack;  // the Cookie header of the next request to the same host
  };
  const Case cases[] = {
      {"a header line of 100 KiB less one byte",
       head + "Set-Cookie: long=1; Path=/\r\n" + LineOf("X-Big", 102399) + "\r\n\r\nok", spaces,
       "ok", "long=1"},
      {"a header line of 100 KiB",
       head + "Set-Cookie: long=1; Path=/\r\n" + LineOf("X-Big", 102400) + "\r\n\r\nok",
       kWinInet ? spaces : untouched, kWinInet ? "ok" : "", kWinInet ? "long=1" : ""},
      {"a header block of 300 KiB", BlockOf(307200) + "ok", spaces, "ok", "whole=1"},
      {"a header block of 300 KiB and one byte", BlockOf(307201) + "ok", untouched, "", ""},
      {"10,000 short Set-Cookie lines", head + shortCookies + "\r\nok", spaces, "ok", lastFifty},
      {"10,000 Set-Cookie lines with a Path each", head + pathCookies + "\r\nok", untouched, "",
       ""},
      {"a zero byte inside a header line",
       // Never the forged bytes after the zero as the body, nor (but through WinINet) the
       // real body.
       head + "Set-Cookie: zero=1; Path=/\r\n" + std::string("X-Tag: a\0\x05\0\0\0forge", 18) +
           "\r\n\r\nok",
       kWinInet ? head + "Set-Cookie: zero=1; Path=/\r\nX-Tag: a\r\n\r\n" : untouched,
       kWinInet ? "ok" : "", kWinInet ? "zero=1" : ""},
      {"a folded first header line",
       "HTTP/1.1 200 OK\r\n   folded: x\r\nSet-Cookie: folded=1; Path=/\r\nContent-Length: "
       "2\r\n\r\nok",
       kWinInet ? "HTTP/1.1 200 OK\r\nfolded: x\r\nSet-Cookie: folded=1; Path=/\r\nContent-Length: "
                  "2\r\n\r\n"
                : untouched,
       kWinInet ? "ok" : "", kWinInet ? "folded=1" : ""},
      {"the connection ends inside the header block",
       "HTTP/1.1 200 OK\r\nSet-Cookie: cut=1; Path=/\r\nContent-Len",
       kWinInet ? "HTTP/1.1 200 OK\r\nSet-Cookie: cut=1; Path=/\r\n\r\n" : untouched, "",
       kWinInet ? "cut=1" : ""},
      {"trailer fields after a chunked body",
       trailerBlock +
           "4\r\nabcd\r\n3\r\nefg\r\n0\r\nSet-Cookie: trailer=1; Path=/\r\nX-Trailer: t\r\n\r\n",
       trailerBlock, "abcdefg", "head=1"},
  };
  int address = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mutex mutex;
    std::string cookiesBack = "<no second request>";
    ScriptedServer server(
        [&](int s, const ScriptedServer& self) {
          RecordedRequest request;
          if (!ReadHttpRequest(s, request)) return;
          if (request.requestLine.find("/probe") != std::string::npos) {
            {
              std::lock_guard<std::mutex> lock(mutex);
              cookiesBack = request.Header("Cookie");
            }
            SendThenEnd(s, self, Head("5") + "probe", false);
            return;
          }
          SendThenEnd(s, self, c.reply, false);
        },
        "127.0.4." + std::to_string(++address));
    Text headers = "untouched";
    HttpFetchResult got = Fetch(server.hostPort(), 30, &headers);
    EXPECT_EQ(LiveWorkerThreads(), 0);  // the worker ended by itself
    EXPECT_EQ(AsString(got.body), c.body);
    EXPECT_EQ(headers, c.headers);
    EXPECT_EQ(got.outcome == FetchOutcome::kAnswered, c.headers != untouched);
    EXPECT_EQ(AsString(HttpFetch("http://" + server.hostPort() + "/TrainQuery/probe",
                                 {.timeoutSeconds = 10})
                           .body),
              "probe");
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(cookiesBack, c.cookiesBack);
    EXPECT_EQ(server.connections(), 2);
  }
}

TEST_F(HostileServer, RefusedConnectionGivesTheEmptyBodyAtOnce) {
  HttpFetchResult got = Fetch("127.0.0.1:" + std::to_string(UnusedLoopbackPort()), 60);
  EXPECT_EQ(LiveWorkerThreads(), 0);  // the worker ended by itself, long before the deadline
  EXPECT_TRUE(got.body.empty());
  EXPECT_EQ(got.outcome, FetchOutcome::kUnreached);
}

TEST_F(HostileServer, EndlessBodyIsCutAndGivesTheEmptyBody) {
  std::atomic<long long> sent{0};
  const long long hundredMiB = 100LL << 20;
  ScriptedServer server([&](int s, const ScriptedServer& self) {
    RecordedRequest request;
    ReadHttpRequest(s, request);
    WriteAll(s, Head(std::to_string(hundredMiB)));
    const std::string chunk(64 * 1024, 'z');
    while (sent < hundredMiB && !self.stopping() && WriteAll(s, chunk)) sent += chunk.size();
  });
  HttpFetchResult got = Fetch(server.hostPort(), 60);
  EXPECT_TRUE(got.body.empty());
  EXPECT_EQ(got.outcome, FetchOutcome::kUnreadable);  // refused by the body's limit
  EXPECT_EQ(LiveWorkerThreads(), 0);
  // The client stopped reading long before the end, so the body was never held whole.
  // WinINet, once the client lets go of the request, reads out the rest of the body itself
  // (to keep the connection for another request) and throws it away, so there the server
  // gets to send all of it.
  if (!kWinInet) {
    EXPECT_LT(sent.load(), hundredMiB);
  }
}

TEST_F(HostileServer, LargeHeaderBlockGivesSpacesButKeepsTheBodyAndItsCookies) {
  int served = 0;
  RecordingServer server([&served](const RecordedRequest&) {
    return ++served == 1 ? RecordingServer::Response(
                               200, "big body",
                               {"X-Big: " + std::string(3 * 1024, 'h'), "Set-Cookie: hotel=3k"})
                         : RecordingServer::Response(200, "next");
  });
  Text headers;
  EXPECT_EQ(AsString(Fetch(server.hostPort(), 10, &headers).body), "big body");
  EXPECT_EQ(headers, std::string(1024, ' '));
  // The store's own recording still took the cookie.
  EXPECT_EQ(AsString(Fetch(server.hostPort(), 10).body), "next");
  ASSERT_EQ(server.requests().size(), 2u);
  EXPECT_NE(server.requests()[1].Header("Cookie").find("hotel=3k"), std::string::npos);
}

}  // namespace
