// The remaining-ticket query of the main window: the three query buttons and the
// routine behind them, from the window's state to the filled result list.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/text.h"
#include "query/ticket_reply.h"

// Handlers of the clicked event of 查询按钮, 学生按钮 and 农民工按钮: the ordinary,
// student-group and migrant-worker-group query.
void OnQueryButtonClicked(int x, int y, int keys);
void OnStudentButtonClicked(int x, int y, int keys);
void OnMigrantWorkerButtonClicked(int x, int y, int keys);
// Handler of Enter in the form's boxes and buttons: the ordinary query, as 查询按钮 runs it.
// Enter and F5 together start at most one query a second; a press sooner does nothing.
void OnFormEnterPressed(int x, int y, int keys);
// Handler of F5: the query of the query button pressed last, run again; nothing before
// the first.
void OnRefreshPressed(int x, int y, int keys);
// A window just made has had no query yet: F5 waits for the first query button, the
// list shows no answer, and the first key may query at once.
void ForgetLastQueryButton();
// Replaces the clock by which keys start at most one query a second; an empty function
// gives back the steady clock.
void SetKeyQueryClockForTesting(std::function<std::chrono::steady_clock::time_point()> clock);

// Reads the window, posts the query for `passengerType` ("00" when left out), shows
// the reply in the result list and the two labels, and sends the browser to the
// arrival station's weather page. A missing station only puts a prompt into 信息标签. A
// request that fails, or a reply without the update-time marker, is said in red in
// 信息标签 instead of the summary, with no rows and "--:--" as the update time. Only the
// newest query's answer is shown: one that comes after a newer query was sent is dropped,
// and the same query pressed again while it waits sends nothing new.
void QueryRemainingTickets(const std::optional<Text>& passengerType = std::nullopt);

// Whether a query's request waits for its answer now.
bool QueryWaiting();
// Handler of Escape in the window and of the result list's menu item 取消查询: ends the wait of
// every query under way at once, its request abandoned. The line then says "已取消查询。", the
// update time is "--:--" and the list is empty. Nothing while no query waits.
void CancelWaitingQueries(int x = 0, int y = 0, int keys = 0);

// The form of the answer the result list shows; none while it shows none (before the first
// answer, and after a query that failed).
const std::optional<TicketQueryForm>& ShownAnswerForm();

// Shows a reply text (GBK): its update time in 更新时间标签 and its rows in 列表框,
// which is emptied first, and keeps the list's sort. Returns the number of row calls in the reply.
// Processes no events.
int ShowTicketRows(std::string_view reply);
