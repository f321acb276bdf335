#include "app/watch_page.h"

#include <string>
#include <utility>

#include "platform/gui_runtime.h"
#include "platform/notification.h"
#include "query/ticket_query.h"
#include "watch/watch_runner.h"
#include "window/controls.h"
#include "window/information_line.h"

namespace {

constexpr int kWatchPage = 4;
constexpr int kWatchPageColumns = 5;

void ShowWatchBoard() {
  ListViewSetRows(kMainWindow, 提醒列表框, WatchPageCells(), kWatchPageColumns);
  // The last watch has ended: no news can come, and the notification area's icon goes.
  if (RunningWatches(ProgramWatches()) == 0) EndNotifications();
}

void CancelAllWatches() {
  OnCancelAllWatchesClicked(0, 0, 0);
}

void ShowWatchPage() {
  SetTabbedPage(kMainWindow, 主选择夹, kWatchPage);
}

// The window closes at once while nothing is watched; else only when the user says so, and
// the watches end with it.
bool MayCloseMainWindow() {
  const std::size_t running = RunningWatches(ProgramWatches());
  if (running == 0) return true;
  if (!AskUser(kMainWindow, CloseWhileWatchingQuestion(running), "关闭"_gbk, "取消"_gbk))
    return false;
  EndAllWatches();
  return true;
}

// A row of 列表框 as a watch takes it: its cells from 车次 to 无座.
WatchRow ResultRow(int row) {
  WatchRow watched;
  for (std::size_t c = 0; c < watched.cells.size(); ++c)
    watched.cells[c] = ListViewCell(kMainWindow, 列表框, row, static_cast<int>(c) + 1);
  return watched;
}

}  // namespace

void SetUpWatches() {
  WatchRunOptions options;
  options.window = kMainWindow;
  options.icon = Text("quenlor");
  options.boardChanged = ShowWatchBoard;
  SetWatchRunOptions(std::move(options));
  SetNotificationActivatedHandler(ShowWatchPage);
  SetNotificationMenu("显示窗口"_gbk, "全部取消"_gbk, CancelAllWatches);
  SetWindowCloseGuard(kMainWindow, MayCloseMainWindow);
  ShowWatchBoard();
}

void OnWatchResultRows(int, int, int) {
  const std::optional<TicketQueryForm>& form = ShownAnswerForm();
  if (!form) return;
  Text started;
  for (const int row : ListViewSelectedRows(kMainWindow, 列表框)) {
    const WatchRow watched = ResultRow(row);
    if (const std::optional<Text> reason = StartWatch(*form, watched)) {
      ShowInformationLine(*reason);
      return;
    }
    started += (started.empty() ? Text() : "、"_gbk) + watched.cells[0];
  }
  if (!started.empty())
    ShowInformationLine("提示：开始提醒"_gbk + started + "次列车，有票时通知您。"_gbk);
}

void OnCancelWatchesClicked(int, int, int) {
  std::vector<std::size_t> rows;
  for (const int row : ListViewSelectedRows(kMainWindow, 提醒列表框))
    rows.push_back(static_cast<std::size_t>(row));
  if (!rows.empty()) CancelWatches(rows);
}

void OnCancelAllWatchesClicked(int, int, int) {
  std::vector<std::size_t> all(ProgramWatches().watches.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
  CancelWatches(all);
}

void OnWatchTimerTick(int, int, int) {
  RunWatchStep();
}

std::vector<Text> WatchPageCells() {
  std::vector<Text> cells;
  for (const WatchedTrain& watch : ProgramWatches().watches) {
    cells.push_back(watch.trainCode);
    cells.push_back(std::to_string(watch.travelDay.month) + "月"_gbk +
                    std::to_string(watch.travelDay.day) + "日"_gbk);
    cells.push_back(watch.departure + "→"_gbk + watch.arrival);
    cells.push_back(watch.lastAnswer);
    cells.push_back(WatchStatusText(watch));
  }
  return cells;
}

Text CloseWhileWatchingQuestion(std::size_t running) {
  return "正在提醒"_gbk + std::to_string(running) + "个车次，关闭窗口将停止提醒。仍要关闭吗？"_gbk;
}
