// HttpFetch against servers that misbehave. Throughout each case a 200 ms timer keeps
// ticking on the calling thread, and every worker, abandoned or not, has ended before the
// next case starts.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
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

// Sends `bytes`, waits until the peer's side has them, and ends the connection either
// with a reset or with a plain close.
void SendThenEnd(int socket, const ScriptedServer& server, const std::string& bytes, bool reset) {
  WriteAll(socket, bytes);
  for (int i = 0; i < 250 && !server.stopping(); ++i) {
    if (UnsentBytes(socket) == 0) break;
    std::this_thread::sleep_for(20ms);
  }
  Idle(server, 200ms);  // lets the client read what arrived before the end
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

  ByteSet Fetch(const std::string& hostPort, int timeoutSeconds, Text* headers = nullptr) {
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
  bool untilTimeout;  // the caller gets its answer only at the deadline
  std::string body;   // what the caller gets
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
       true, ""},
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
       true, ""},
      {"resets the connection in the middle of the body",
       [&partial](int s, const ScriptedServer& server) {
         RecordedRequest request;
         ReadHttpRequest(s, request);
         SendThenEnd(s, server, Head("10000") + partial, true);
       },
       false, partial},
      {"closes the connection in the middle of the body",
       [&partial](int s, const ScriptedServer& server) {
         RecordedRequest request;
         ReadHttpRequest(s, request);
         SendThenEnd(s, server, Head("10000") + partial, false);
       },
       false, partial},
      {"closes at once without answering",
       [](int s, const ScriptedServer&) {
         RecordedRequest request;
         ReadHttpRequest(s, request);
         ShutdownBoth(s);
       },
       false, ""},
      {"answers with bytes that are not HTTP",
       [](int s, const ScriptedServer& server) {
         RecordedRequest request;
         ReadHttpRequest(s, request);
         SendThenEnd(s, server, "\x16\x03\x01 this is not a response\r\n\r\n", false);
       },
       false, kWinInet ? "\r\n" : ""},
      {"sends invalid UTF-8 and zero bytes",
       [&binary](int s, const ScriptedServer& server) {
         RecordedRequest request;
         ReadHttpRequest(s, request);
         SendThenEnd(s, server, Head(std::to_string(binary.size())) + binary, false);
       },
       false, binary},
      {"sends a chunked body",
       [&chunked](int s, const ScriptedServer& server) {
         RecordedRequest request;
         ReadHttpRequest(s, request);
         SendThenEnd(s, server, chunked, false);
       },
       false, "abcdefg"},
      {"sends a zero byte inside a header line",
       [](int s, const ScriptedServer& server) {
         RecordedRequest request;
         ReadHttpRequest(s, request);
         // A broken reply: never the forged bytes after the zero as its body.
         const std::string forged("X-Tag: a\0\x05\0\0\0forge", 18);
         SendThenEnd(s, server, Head("4", {forged}) + "real", false);
       },
       false, kWinInet ? "real" : ""},
      {"folds its first header line",
       [](int s, const ScriptedServer& server) {
         RecordedRequest request;
         ReadHttpRequest(s, request);
         SendThenEnd(s, server, "HTTP/1.1 200 OK\r\n   folded: x\r\nContent-Length: 2\r\n\r\nok",
                     false);
       },
       false, kWinInet ? "ok" : ""},
      {"sends 10,000 Set-Cookie lines",
       [](int s, const ScriptedServer& server) {
         RecordedRequest request;
         ReadHttpRequest(s, request);
         std::vector<std::string> lines;
         for (int i = 0; i < 10000; ++i)
           lines.push_back("Set-Cookie: many" + std::to_string(i) + "=v" + std::to_string(i));
         SendThenEnd(s, server, Head("7", lines) + "cookies", false);
       },
       false, "cookies"},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer server(c.script);
    ticks_ = 0;
    ByteSet got = Fetch(server.hostPort(), c.untilTimeout ? 1 : 30);
    if (!c.untilTimeout) {
      // Returned because the worker ended, not at the deadline.
      EXPECT_EQ(LiveWorkerThreads(), 0);
    } else {
      EXPECT_GE(ticks_, 1);  // the window kept running during the wait
    }
    EXPECT_EQ(AsString(got), c.body);
    EXPECT_EQ(server.connections(), 1);
    EXPECT_TRUE(WaitForAllWorkerThreads(10s));
  }
}

TEST_F(HostileServer, RefusedConnectionGivesTheEmptyBodyAtOnce) {
  ByteSet got = Fetch("127.0.0.1:" + std::to_string(UnusedLoopbackPort()), 60);
  EXPECT_EQ(LiveWorkerThreads(), 0);  // the worker ended by itself, long before the deadline
  EXPECT_TRUE(got.empty());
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
  ByteSet got = Fetch(server.hostPort(), 60);
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(LiveWorkerThreads(), 0);
  // The client stopped reading long before the end, so the body was never held whole.
  // WinINet, once the client lets go of the request, reads out the rest of the body itself
  // (to keep the connection for another request) and throws it away, so there the server
  // gets to send all of it.
  if (!kWinInet) EXPECT_LT(sent.load(), hundredMiB);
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
  EXPECT_EQ(AsString(Fetch(server.hostPort(), 10, &headers)), "big body");
  EXPECT_EQ(headers, std::string(1024, ' '));
  // The store's own recording still took the cookie.
  EXPECT_EQ(AsString(Fetch(server.hostPort(), 10)), "next");
  ASSERT_EQ(server.requests().size(), 2u);
  EXPECT_NE(server.requests()[1].Header("Cookie").find("hotel=3k"), std::string::npos);
}

}  // namespace
