// The Windows build on a system where wininet.dll cannot be loaded (the test runs with it
// hidden from the process): the HTTP client loads WinINet by name only when it is used, so
// the program still starts, and every request then fails as one that reaches no server.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "net/http_fetch.h"
#include "platform/http_client.h"
#include "support/recording_server.h"

namespace {

TEST(WithoutWinInet, EveryFetchGivesTheEmptyBodyAndSendsNothing) {
  ASSERT_EQ(LoadLibraryA("wininet.dll"), nullptr) << "wininet.dll is to be hidden from this test";
  RecordingServer server(
      [](const RecordedRequest&) { return RecordingServer::Response(200, "x"); });
  Text headers = "untouched";
  const std::string url = "http://" + server.hostPort() + "/p";
  const HttpFetchResult get = HttpFetch(url, {.timeoutSeconds = 5, .responseHeaders = &headers});
  const HttpFetchResult post =
      HttpFetch(url, {.method = Text("POST"), .body = Text("a=1"), .timeoutSeconds = 5});
  for (const HttpFetchResult& result : {get, post}) {
    EXPECT_TRUE(result.body.empty());
    EXPECT_EQ(result.outcome, FetchOutcome::kUnreached);
  }
  EXPECT_EQ(headers, "untouched");  // the exchange failed before any reply
  EXPECT_TRUE(server.requests().empty());
  EXPECT_FALSE(HttpSetCookie("127.0.0.1", "a", "b"));
}

}  // namespace
