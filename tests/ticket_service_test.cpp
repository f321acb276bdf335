// The one client of the ticketing service against a loopback service of the test's own:
// what each page is asked with, the host the requests go to, and the words of each failure.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "net/ticket_service.h"
#include "settings/program_settings.h"
#include "support/recording_server.h"

namespace {

using namespace std::chrono_literals;

std::string AsString(const ByteSet& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// The ticket host of the settings pointed at `host` for as long as it lives.
class TicketHostIs {
 public:
  explicit TicketHostIs(const std::string& host) {
#ifdef _WIN32
    _putenv_s("QUENLOR_TICKET_HOST", host.c_str());
#else
    setenv("QUENLOR_TICKET_HOST", host.c_str(), 1);
#endif
    ReadSettingsFile();
  }
  ~TicketHostIs() {
#ifdef _WIN32
    _putenv_s("QUENLOR_TICKET_HOST", "");
#else
    unsetenv("QUENLOR_TICKET_HOST");
#endif
    ReadSettingsFile();
  }
  TicketHostIs(const TicketHostIs&) = delete;
  TicketHostIs& operator=(const TicketHostIs&) = delete;
};

TEST(TicketService, EachPageIsAskedAtTheTicketHost) {
  struct Case {
    const char* name;
    TicketServicePage page;
    TicketServiceAsk ask;
    std::string requestLine;
    std::string body;
  };
  const Case cases[] = {
      {"the remaining tickets: a POST of the form",
       TicketServicePage::kLeftTickets,
       {.body = Text("lx=00&nmonth3=02")},
       "POST /TrainQuery/iframeLeftTicketByStation.jsp HTTP/1.1",
       "lx=00&nmonth3=02"},
      {"the station names: a GET with its query",
       TicketServicePage::kAutocomplete,
       {.query = Text("method=getStationName&inputValue=BJ")},
       "GET /TrainQuery/autocomplete.do?method=getStationName&inputValue=BJ HTTP/1.1",
       ""},
      {"the train list: a POST to the same page",
       TicketServicePage::kAutocomplete,
       {.body = Text("method=queryststrainall&fromstation=a")},
       "POST /TrainQuery/autocomplete.do HTTP/1.1",
       "method=queryststrainall&fromstation=a"},
      {"a query and a body together",
       TicketServicePage::kLeftTickets,
       {.query = Text("x=1"), .body = Text("y=2")},
       "POST /TrainQuery/iframeLeftTicketByStation.jsp?x=1 HTTP/1.1",
       "y=2"},
  };
  RecordingServer server(
      [](const RecordedRequest&) { return RecordingServer::Response(200, "answer"); });
  const TicketHostIs host(server.hostPort());
  EXPECT_EQ(TicketServiceHost(), server.hostPort());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = server.requests().size();
    const HttpFetchResult result = AskTicketService(c.page, c.ask);
    EXPECT_EQ(result.outcome, FetchOutcome::kAnswered);
    EXPECT_EQ(AsString(result.body), "answer");
    const std::vector<RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), before + 1);
    EXPECT_EQ(requests.back().requestLine, c.requestLine);
    EXPECT_EQ(requests.back().Header("Host"), server.hostPort());
    EXPECT_EQ(requests.back().body, c.body);
  }
}

// A wait given up before the request is sent sends nothing: the ask goes with its wait.
TEST(TicketService, AnAbandonedWaitSendsNothing) {
  RecordingServer server(
      [](const RecordedRequest&) { return RecordingServer::Response(200, "answer"); });
  const TicketHostIs host(server.hostPort());
  FetchWait wait;
  AbandonFetch(wait);
  EXPECT_EQ(AskTicketService(TicketServicePage::kLeftTickets, {.body = Text("a=1"), .wait = &wait})
                .outcome,
            FetchOutcome::kCancelled);
  EXPECT_TRUE(server.requests().empty());
}

// Each way a request ends, from a real exchange where one can be had, and the words that a
// traveller reads for it.
TEST(TicketService, TheWordsOfEachFailure) {
  RecordingServer erring(
      [](const RecordedRequest&) { return RecordingServer::Response(503, "busy"); });
  ScriptedServer silent([](int socket, const ScriptedServer& self) {
    RecordedRequest request;
    ReadHttpRequest(socket, request);
    while (!self.stopping()) std::this_thread::sleep_for(10ms);
  });
  struct Case {
    const char* name;
    std::optional<std::string> host;  // asked there; none: the words of `outcome` alone
    FetchOutcome outcome;
    Text words;
  };
  const Case cases[] = {
      {"answered", std::nullopt, FetchOutcome::kAnswered, Text()},
      {"no connection", "127.0.0.1:" + std::to_string(UnusedLoopbackPort()),
       FetchOutcome::kUnreached, "无法连接余票查询服务"_gbk},
      {"an error status", erring.hostPort(), FetchOutcome::kErrorStatus,
       "余票查询服务回答了错误503"_gbk},
      // The time-out cut short for the test: the words name the service's own.
      {"no answer in time", silent.hostPort(), FetchOutcome::kTimedOut,
       "余票查询服务10秒内没有回答"_gbk},
      {"cancelled", std::nullopt, FetchOutcome::kCancelled, "请求已取消"_gbk},
      {"unreadable", std::nullopt, FetchOutcome::kUnreadable, "余票查询服务的回答无法识别"_gbk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpFetchResult result{.outcome = c.outcome};
    if (c.host) {
      const TicketHostIs host(*c.host);
      SetFetchTimeoutForTesting(300ms);
      testing::internal::CaptureStderr();
      result = AskTicketService(TicketServicePage::kLeftTickets, {.body = Text("a=1")});
      testing::internal::GetCapturedStderr();
      SetFetchTimeoutForTesting(std::nullopt);
      EXPECT_EQ(result.outcome, c.outcome);
    }
    EXPECT_EQ(FetchFailureWords(result), c.words);
  }
}

}  // namespace
