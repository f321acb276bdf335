// The watched trains in the window: the result list's menu item that starts watching a
// train, the page 有票提醒 that lists the watches with its two buttons, the timer that runs
// their schedule, the notification that brings that page forward, and the question asked
// before the window closes on running watches.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/text.h"

// Wires the watches to the window just made: their news told as its notifications, the
// page shown afresh on every change, the notification's activation, the close question.
void SetUpWatches();

// The menu item "有票时提醒我" of 列表框: watches the train of each selected row with the form
// of the answer shown. A watch that cannot be added says why in 信息标签.
void OnWatchResultRows(int x, int y, int keys);
// 取消提醒按钮 and 全部取消按钮: cancel the selected watches, or every watch.
void OnCancelWatchesClicked(int x, int y, int keys);
void OnCancelAllWatchesClicked(int x, int y, int keys);
// A tick of 提醒时钟: one step of the watches' schedule; and, when the selection of
// 提醒列表框 has changed, the class boxes and 张数组合框 show what the first selected watch
// waits for (nothing checked and 1 while none is selected).
void OnWatchTimerTick(int x, int y, int keys);
// The class box `index` (0 硬座 to 7 无座) of the page clicked: every selected watch waits
// for that class or no longer, as the box now says; its other classes stay as they are.
// With no watch selected the boxes go back to showing none.
void OnWatchClassBoxClicked(std::size_t index);
// A count picked in 张数组合框: every selected watch waits for that many tickets.
void OnWatchCountPicked(int x, int y, int keys);

// The rows of 提醒列表框 for the program's watches, five cells each: 车次, 日期,
// 发站→到站, 上次查询 and 状态.
std::vector<Text> WatchPageCells();
// The question asked before the window closes while `running` watches run.
Text CloseWhileWatchingQuestion(std::size_t running);
