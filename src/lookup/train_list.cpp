#include "lookup/train_list.h"

#include "lookup/option_list.h"
#include "net/http_fetch.h"
#include "net/reply_text.h"
#include "net/service_text.h"
#include "net/ticket_service.h"
#include "platform/gui_runtime.h"
#include "window/controls.h"
#include "window/information_line.h"
#include "window/travel_date.h"

namespace {

// The number of the newest run; only its reply fills the list.
int newestRun = 0;

// The entry that heads the list: picking it asks for every train.
Text AllTrainsEntry() {
  return "全部车次"_gbk;
}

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

  const int run = ++newestRun;
  const HttpFetchResult reply = AskTicketService(TicketServicePage::kAutocomplete, {.body = body});
  // A run started while this one waited (the stations changed and the list was opened
  // again) asked for the pair the box answers now: an older reply that comes after it
  // would fill the list for the previous pair, so it is dropped, its failure unsaid.
  if (run != newestRun) return;
  const Text text = Utf8ToGbk(reply.body);

  // The previous entries stay on show until this run's reply has come, whatever it holds.
  // The train picked before stays picked where the new list has it still, so that a list
  // opened and closed again without a pick leaves the pick as it was; else none is.
  const int picked = ComboSelection(kMainWindow, 车次组合框);
  const Text pickedEntry = ComboItemText(kMainWindow, 车次组合框, picked);
  ComboRemoveAllItems(kMainWindow, 车次组合框);
  if (reply.outcome != FetchOutcome::kAnswered) ShowRequestFailure("车次列表失败："_gbk, reply);
  // A reply without trains leaves the list empty: there is nothing to choose among.
  const std::vector<Text> entries = OptionListItems(text);
  if (!entries.empty()) ComboAddItem(kMainWindow, 车次组合框, AllTrainsEntry());
  int index = 0;
  for (const Text& entry : entries) {
    ComboAddItem(kMainWindow, 车次组合框, entry);
    ++index;
    if (picked > 0 && entry == pickedEntry) SetComboSelection(kMainWindow, 车次组合框, index);
  }
}

void OnTrainPicked(int, int, int) {
  if (ComboSelection(kMainWindow, 车次组合框) == 0) ClearTrainPick();
}

void ClearTrainPick(int, int, int) {
  SetComboSelection(kMainWindow, 车次组合框, -1);
}
