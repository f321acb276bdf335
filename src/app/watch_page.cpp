#include "app/watch_page.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/background.h"
#include "platform/gui_runtime.h"
#include "platform/notification.h"
#include "query/ticket_query.h"
#include "watch/watch_runner.h"
#include "window/controls.h"
#include "window/information_line.h"

namespace {

// Must equal the number of cells WatchPageCells pushes per watch, or the values would land in the
// wrong columns.
constexpr int kWatchPageColumns = 5;

void ShowWatchBoard() {
  ListViewSetRows(kMainWindow, 提醒列表框, WatchPageCells(), kWatchPageColumns);
  // The last watch has ended: no news can come, and the notification area's icon goes.
  const std::size_t running = RunningWatches(ProgramWatches());
  if (running == 0) EndNotifications();
  BackgroundWatchesChanged(running);
}

void CancelAllWatches() {
  OnCancelAllWatchesClicked(0, 0, 0);
}

// The window closes at once while nothing is watched; else only when the user says so, and
// the watches end with it, unless it goes on in the background.
bool MayCloseMainWindow() {
  const std::size_t running = RunningWatches(ProgramWatches());
  return running == 0 || MayCloseWhileWatching(running);
}

// A row of 列表框 as a watch takes it: its cells from 车次 to 无座.
WatchRow ResultRow(int row) {
  WatchRow watched;
  // List column 0 is skipped: cells[0], the train code, comes from column 1.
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
  SetNotificationActivatedHandler(ShowWindowOnWatchPage);
  SetNotificationMenu("显示窗口"_gbk, "全部取消"_gbk, CancelAllWatches);
  SetWindowCloseGuard(kMainWindow, MayCloseMainWindow);
  SetUpBackground();
  ShowWatchBoard();
}

void OnWatchResultRows(int, int, int) {
  const std::optional<TicketQueryForm>& form = ShownAnswerForm();
  if (!form) return;
  // Every selected row is tried: one that is refused does not keep the others from being
  // watched. The refusals are told by reason, in the order first met, each reason once.
  Text started;
  std::vector<std::pair<Text, Text>> refused;  // (reason, the trains it refused)
  const std::vector<int> rows = ListViewSelectedRows(kMainWindow, 列表框);
  for (const int row : rows) {
    const WatchRow watched = ResultRow(row);
    const Text& code = watched.cells[0];
    if (const std::optional<Text> reason = StartWatch(*form, watched)) {
      auto same = std::find_if(refused.begin(), refused.end(),
                               [&](const auto& entry) { return entry.first == *reason; });
      if (same == refused.end()) same = refused.insert(refused.end(), {*reason, Text()});
      same->second += (same->second.empty() ? Text() : "、"_gbk) + code;
      continue;
    }
    started += (started.empty() ? Text() : "、"_gbk) + code;
  }
  const Text prompt = "提示："_gbk;
  Text line =
      started.empty() ? Text() : prompt + "开始提醒"_gbk + started + "次列车，有票时通知您。"_gbk;
  for (const auto& [reason, trains] : refused) {
    // A reason that names its train says which one it refused; one that does not (the
    // board is full) is followed by the trains it refused, where several rows were picked.
    Text told =
        line.empty() ? reason : reason.substr(reason.rfind(prompt, 0) == 0 ? prompt.size() : 0);
    if (rows.size() > 1 && TextFind(reason, trains) < 0)
      told += "未提醒"_gbk + trains + "次列车。"_gbk;
    line += told;
  }
  if (!line.empty()) ShowInformationLine(line);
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
    // Month and day are not zero-padded: 5 March reads "3月5日".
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
