/*
 * Keeps the program alive behind a status icon when its window is closed on running watches. The
 * window's close guard asks MayCloseWhileWatching, which may hide the window and set inBackground.
 * From then on, changes of the watch board arrive through BackgroundWatchesChanged, which renews
 * the icon's tip or quits. Showing the window, quitting and a later start all go through
 * LeaveBackground, which clears the flag and removes the icon together.
 */
#include "app/background.h"

#include <string>

#include "app/watch_page.h"
#include "platform/background.h"
#include "platform/gui_runtime.h"
#include "watch/watch_runner.h"
#include "watch/watch_schedule.h"
#include "window/controls.h"

namespace {

constexpr int kWatchPage = 4;

// The window is hidden with the watches going on.
bool inBackground = false;

void LeaveBackground() {
  inBackground = false;
  RemoveStatusIcon();
}

void CancelEveryWatch() {
  OnCancelAllWatchesClicked(0, 0, 0);
}

// 退出 of the status icon's menu: as 退出 of the close question.
void QuitFromBackground() {
  // The flag is cleared first, so a BackgroundWatchesChanged(0) that arrives while the watches end
  // returns at once instead of quitting a second time.
  LeaveBackground();
  EndAllWatches();
  EndWindow(kMainWindow);
}

StatusIconMenu IconMenu() {
  StatusIconMenu menu;
  menu.showCaption = "显示窗口"_gbk;
  menu.cancelCaption = "全部取消"_gbk;
  menu.quitCaption = "退出"_gbk;
  menu.activated = ShowWindowOnWatchPage;
  menu.cancelAll = CancelEveryWatch;
  menu.quit = QuitFromBackground;
  return menu;
}

void GoToBackground(std::size_t running) {
  inBackground = true;
  ShowStatusIcon(kMainWindow, BackgroundTip(running), IconMenu());
  HideWindowInBackground(kMainWindow);
}

}  // namespace

void SetUpBackground() {
  inBackground = false;
  ListenForLaterStarts(kMainWindow, LeaveBackground);
}

bool MayCloseWhileWatching(std::size_t running) {
  if (!StatusIconAvailable()) {
    if (!AskUser(kMainWindow, CloseWhileWatchingQuestion(running), "关闭"_gbk, "取消"_gbk))
      return false;
    EndAllWatches();
    return true;
  }
  switch (AskUserChoice(kMainWindow, BackgroundQuestion(running), "后台继续提醒"_gbk, "退出"_gbk,
                        "取消"_gbk)) {
    case 1:
      GoToBackground(running);
      // False refuses the close: the window is hidden, not destroyed, so that
      // ShowWindowOnWatchPage can bring it back.
      return false;
    case 2:
      EndAllWatches();
      return true;
    default:
      return false;
  }
}

void BackgroundWatchesChanged(std::size_t running) {
  if (!inBackground) return;
  if (running == 0) {
    // Nothing left to watch: the window the user closed now closes.
    QuitFromBackground();
    return;
  }
  ShowStatusIcon(kMainWindow, BackgroundTip(running), IconMenu());
}

void ShowWindowOnWatchPage() {
  LeaveBackground();
  BringWindowForward(kMainWindow);
  SetTabbedPage(kMainWindow, 主选择夹, kWatchPage);
}

Text BackgroundQuestion(std::size_t running) {
  return "正在提醒"_gbk + std::to_string(running) +
         "个车次。\n“后台继续提醒”：关闭窗口，程序在通知区域继续提醒；\n“退出”：停止提醒，下次启动时继续提醒。"_gbk;
}

Text BackgroundTip(std::size_t running) {
  return "Quenlor：正在提醒"_gbk + std::to_string(running) + "个车次"_gbk;
}
