// The page 多日余票 in the window: the form of the answer shown on 余票查询 asked for several
// days one after the other, kindly to the service, and shown side by side in 多日列表框.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gui_runtime.h"

// Gives 多日列表框 its menu and its first, empty table.
void SetUpSeveralDays();

// 查询这几天: a run for the form of the answer shown on 余票查询 (else the form shown before),
// from its travel day on, for as many days as 天数 says.
void OnQueryDaysClicked(int x, int y, int keys);
// 取消 (and Escape while the page is shown): ends the run at once; the day asked is dropped.
void OnCancelDaysClicked(int x, int y, int keys);
// Whether a run is under way.
bool SeveralDaysRunning();
// A tick of 多日时钟: the run's next request, when its time has come.
void OnDaysTimerTick(int x, int y, int keys);
// A pick in 座别组合框: the table drawn again for that class, nothing asked again.
void OnDaysClassPicked(int x, int y, int keys);
// A click on a head of 多日列表框 (x the column): the rows sorted by it, the other way round
// when they are already.
void OnDaysColumnClicked(int column, int y, int keys);
// A double click on a row (x the row, y the column), or Enter on it (y -1): the cell's day and
// train opened in 余票查询.
void OnDaysRowActivated(int row, int column, int keys);
// The result list's menu item 查看这几天: this page shown, and a run for the form of the answer
// shown.
void OnViewTheseDays(int x, int y, int keys);
// Whether the result list shows an answer whose days can be looked at.
bool TheseDaysCanBeViewed();

// The items of 多日列表框's menu: 在余票查询中打开, 有票时提醒我, 复制, 全选.
std::vector<ListMenuItem> SeveralDaysMenu();

// Replaces the run's clock (steady milliseconds); an empty function gives back the steady clock.
void SetDaysClockForTesting(std::function<std::int64_t()> milliseconds);
// Called once a day's request has come back, before its answer is taken (for the benchmark).
void SetDaysAnswerProbeForTesting(std::function<void()> probe);
