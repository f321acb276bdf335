#include "lookup/train_list.h"

#include "lookup/option_list.h"
#include "net/http_fetch.h"
#include "net/reply_text.h"
#include "net/service_text.h"
#include "net/shared_texts.h"
#include "platform/gui_runtime.h"
#include "platform/settings.h"
#include "window/controls.h"
#include "window/information_line.h"
#include "window/travel_date.h"

namespace {

constexpr int kLookupTimeoutSeconds = 10;

}  // namespace

void LoadTrainList(int, int, int) {
  // Nothing is sent for a station that would go out with "?" in it.
  if (!StationTextsCanBeSent()) return;
  const TravelDate date = TravelDateDigits();
  // The station texts go out as they stand: not trimmed, and sent even when empty.
  const Text from = UrlEncodeUtf8(ComboEditText(kMainWindow, 发站组合框));
  const Text to = UrlEncodeUtf8(ComboEditText(kMainWindow, 到站组合框));
  const Text body = "method=queryststrainall&fromstation=" + from + "&tostation=" + to +
                    "&date=2010" + date.month + date.day;

  const HttpFetchResult reply = HttpFetch("http://" + TicketHost() + "/TrainQuery/autocomplete.do",
                                          {.method = Text("POST"),
                                           .proxy = HttpProxy,
                                           .body = body,
                                           .timeoutSeconds = kLookupTimeoutSeconds,
                                           .userName = HttpUserName,
                                           .password = HttpPassword});
  const Text text = Utf8ToGbk(reply.body);

  // The previous entries stay on show until this run's reply has come, whatever it holds.
  ComboRemoveAllItems(kMainWindow, 车次组合框);
  if (reply.outcome != FetchOutcome::kAnswered) ShowRequestFailure("车次列表失败："_gbk, reply);
  for (const Text& entry : OptionListItems(text)) {
    ComboAddItem(kMainWindow, 车次组合框, entry);
  }
}
