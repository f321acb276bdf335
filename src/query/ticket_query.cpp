#include "query/ticket_query.h"

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "net/http_fetch.h"
#include "net/reply_text.h"
#include "net/ticket_service.h"
#include "platform/gui_runtime.h"
#include "query/result_list.h"
#include "query/ticket_reply.h"
#include "window/controls.h"
#include "window/information_line.h"
#include "window/travel_date.h"
#include "window/weather_page.h"

namespace {

// What 更新时间标签 shows while no answer gives a time.
const Text kNoUpdateTime = "--:--";

bool Checked(UnitId control) {
  return IsChecked(kMainWindow, control);
}

Text EditText(UnitId combo) {
  return ComboEditText(kMainWindow, combo);
}

// The window's state as the query sends it, stations read at this moment.
TicketQueryForm ReadQueryForm(const Text& passengerType, const TravelDate& date) {
  TicketQueryForm form;
  form.passengerType = passengerType;
  form.month = date.month;
  form.day = date.day;
  form.year = TravelYear(date);
  form.stopKinds = {Checked(全部单选框), Checked(始发单选框), Checked(终到单选框),
                    Checked(始终单选框), Checked(过路单选框)};
  form.trainEntry = ComboItemText(kMainWindow, 车次组合框, ComboSelection(kMainWindow, 车次组合框));
  form.classes = {Checked(全部选择框), Checked(特快选择框), Checked(直特选择框),
                  Checked(动车选择框), Checked(快速选择框), Checked(普快选择框),
                  Checked(临客选择框)};
  form.departure = EditText(发站组合框);
  form.arrival = EditText(到站组合框);
  return form;
}

// The form of the answer shown in the list.
std::optional<TicketQueryForm> shownForm;

// A query whose request waits: its body, and its wait, which the user may give up.
struct WaitingQuery {
  Text body;
  FetchWait wait;
};

// The queries whose requests wait, by the serial number of each; and the serial of the
// newest query, the only one whose reply is shown.
std::map<int, WaitingQuery> waitingQueries;
int lastSerial = 0;
int newestSerial = 0;

// Posts the body and waits for the answer with the window live; the pointer shows
// that the program is working meanwhile.
HttpFetchResult FetchTicketReply(const Text& body, FetchWait& wait) {
  BeginBusyPointer();
  HttpFetchResult result =
      AskTicketService(TicketServicePage::kLeftTickets, {.body = body, .wait = &wait});
  EndBusyPointer();
  return result;
}

// A query that found no answer: what failed in 信息标签, no rows, no update time.
void ShowQueryFailure(const HttpFetchResult& result) {
  ShowRequestFailure("查询失败："_gbk, result);
  SetControlCaption(kMainWindow, 更新时间标签, kNoUpdateTime);
  ListViewDeleteAllRows(kMainWindow, 列表框);
  shownForm.reset();
}

// A query cancelled while it waited: said in 信息标签, and nothing of it, nor of the answer
// shown before, stays in the list.
void ShowQueryCancelled() {
  ShowInformationLine("已取消查询。"_gbk);
  SetControlCaption(kMainWindow, 更新时间标签, kNoUpdateTime);
  ListViewDeleteAllRows(kMainWindow, 列表框);
  shownForm.reset();
}

// The passenger type of the query button pressed last (Enter counts as 查询按钮), which
// F5 runs again; empty before the first.
Text lastPassengerType;

void RunQueryButton(const Text& passengerType) {
  lastPassengerType = passengerType;
  QueryRemainingTickets(passengerType);
}

// A key starts a query at most once a second, however fast it is pressed.
constexpr auto kKeyQueryGap = std::chrono::seconds(1);
std::optional<std::chrono::steady_clock::time_point> lastKeyQuery;
std::function<std::chrono::steady_clock::time_point()> keyQueryClock;

bool KeyMayQuery() {
  const auto now = keyQueryClock ? keyQueryClock() : std::chrono::steady_clock::now();
  if (lastKeyQuery && now - *lastKeyQuery < kKeyQueryGap) return false;
  lastKeyQuery = now;
  return true;
}

}  // namespace

void OnQueryButtonClicked(int, int, int) {
  RunQueryButton(Text("00"));
}
void OnStudentButtonClicked(int, int, int) {
  RunQueryButton(Text("0X"));
}
void OnMigrantWorkerButtonClicked(int, int, int) {
  RunQueryButton(Text("0M"));
}
void OnFormEnterPressed(int, int, int) {
  if (KeyMayQuery()) RunQueryButton(Text("00"));
}
void OnRefreshPressed(int, int, int) {
  if (!lastPassengerType.empty() && KeyMayQuery()) RunQueryButton(Text(lastPassengerType));
}
void ForgetLastQueryButton() {
  lastPassengerType.clear();
  lastKeyQuery.reset();
  shownForm.reset();
}

void SetKeyQueryClockForTesting(std::function<std::chrono::steady_clock::time_point()> clock) {
  keyQueryClock = std::move(clock);
}

const std::optional<TicketQueryForm>& ShownAnswerForm() {
  return shownForm;
}

bool QueryWaiting() {
  return !waitingQueries.empty();
}

void CancelWaitingQueries(int, int, int) {
  for (auto& [serial, waiting] : waitingQueries) AbandonFetch(waiting.wait);
}

void QueryRemainingTickets(const std::optional<Text>& passengerType) {
  if (EditText(发站组合框).empty()) {
    ShowInformationLine("提示：请输入发站名称！"_gbk);
    return;
  }
  if (EditText(到站组合框).empty()) {
    ShowInformationLine("提示：请输入到站名称！"_gbk);
    return;
  }
  if (!StationTextsCanBeSent()) return;
  const TravelDate date = TravelDateDigits();
  const TicketQueryForm form = ReadQueryForm(passengerType.value_or(Text("00")), date);
  const Text body = TicketQueryBody(form);

  // The same query pressed again while it waits sends nothing new; it becomes the newest
  // again, so that its answer is the one shown.
  for (const auto& [serial, waiting] : waitingQueries) {
    if (waiting.body == body) {
      newestSerial = serial;
      return;
    }
  }
  const int serial = ++lastSerial;
  newestSerial = serial;
  // From the press until the answer the line says what is being asked; the pointer shows
  // busy meanwhile.
  ShowInformationLine("正在查询"_gbk + form.departure + "→"_gbk + form.arrival + "的余票…"_gbk);
  // The map's entries stay where they are while others come and go: the handle lives
  // through the wait.
  WaitingQuery& waiting = waitingQueries.emplace(serial, WaitingQuery{body, {}}).first->second;
  // The user's cancelling is said on standard error as the request's failure.
  waiting.wait.toldWhenAbandoned = true;
  HttpFetchResult result = FetchTicketReply(body, waiting.wait);
  const bool cancelled = waiting.wait.abandoned || result.outcome == FetchOutcome::kCancelled;
  waitingQueries.erase(serial);
  // A newer query was sent meanwhile: its answer, not this one, is what the window shows.
  if (serial != newestSerial) return;
  if (cancelled) {
    ShowQueryCancelled();
    return;
  }

  // Once the reply is in, nothing processes events, so no other handler sees a half-filled
  // list. The reply is let go as soon as its rows are in the list. The stations of the summary
  // line and of the weather lookup are read anew: they may have changed during the wait.
  // An arrival box emptied meanwhile is looked up as it is: the fixed page is only the
  // one the window opens with. A reply without the update-time marker is no answer of the
  // service's, even when it came with status 200.
  const std::string_view reply = Utf8ToGbkInPlace(result.body);
  if (result.outcome == FetchOutcome::kAnswered && !HasUpdateTimeMarker(reply)) {
    ShowQueryFailure({.outcome = FetchOutcome::kUnreadable, .status = result.status});
  } else if (result.outcome != FetchOutcome::kAnswered) {
    ShowQueryFailure(result);
  } else {
    const int rowCalls = ShowTicketRows(reply);
    shownForm = form;
    ShowInformationLine(TicketInformationLine(TravelYear(date), date.month, date.day,
                                              EditText(发站组合框), EditText(到站组合框),
                                              rowCalls));
  }
  BrowserNavigate(kMainWindow, 浏览器, CityWeatherAddress(EditText(到站组合框)));
}

int ShowTicketRows(std::string_view reply) {
  TicketTable cut = CutTicketTable(reply);
  SetControlCaption(kMainWindow, 更新时间标签, cut.updateTime);
  // The list emptied and filled in one write, the cut's texts handed over in the list's order.
  ShowResultRows(std::move(cut.cells), static_cast<int>(kTicketTableWidth));
  return cut.rowCalls;
}
