/*
 * Turns a page and an ask into one HttpFetch call, and a failed result into GBK words. The host is
 * read anew for each request, and the failure text quotes the same time-out constant that the
 * request was given.
 */
#include "net/ticket_service.h"

#include <string>

#include "net/shared_texts.h"
#include "settings/program_settings.h"

namespace {

const char* PathOf(TicketServicePage page) {
  switch (page) {
    case TicketServicePage::kLeftTickets:
      return "/TrainQuery/iframeLeftTicketByStation.jsp";
    case TicketServicePage::kAutocomplete:
      return "/TrainQuery/autocomplete.do";
  }
  return "/";
}

}  // namespace

Text TicketServiceHost() {
  return TicketHost();
}

HttpFetchResult AskTicketService(TicketServicePage page, const TicketServiceAsk& ask) {
  Text url = "http://" + TicketServiceHost() + PathOf(page);
  // The query is appended as it stands, so its values must already be percent-encoded by the
  // caller.
  if (ask.query) url += "?" + *ask.query;
  HttpFetchOptions options{.proxy = HttpProxy,
                           .timeoutSeconds = kTicketServiceSeconds,
                           .userName = HttpUserName,
                           .password = HttpPassword,
                           .wait = ask.wait};
  // Presence decides, not length: a body that is given but empty still makes a POST.
  if (ask.body) {
    options.method = Text("POST");
    options.body = ask.body;
  }
  return HttpFetch(url, options);
}

Text FetchFailureWords(const HttpFetchResult& result) {
  switch (result.outcome) {
    case FetchOutcome::kAnswered:
      return Text();
    case FetchOutcome::kUnreached:
      return "无法连接余票查询服务"_gbk;
    case FetchOutcome::kTimedOut:
      return "余票查询服务"_gbk + std::to_string(kTicketServiceSeconds) + "秒内没有回答"_gbk;
    case FetchOutcome::kCancelled:
      return "请求已取消"_gbk;
    case FetchOutcome::kErrorStatus:
      return "余票查询服务回答了错误"_gbk + std::to_string(result.status);
    // Leaves the switch for the closing words, which also serve a value outside the enumerators.
    case FetchOutcome::kUnreadable:
      break;
  }
  return "余票查询服务的回答无法识别"_gbk;
}
