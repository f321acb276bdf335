#include "app/wiring.h"

#include "app/banner.h"
#include "app/class_filter.h"
#include "app/start_up.h"
#include "app/watch_page.h"
#include "days/days_page.h"
#include "lookup/station_suggestions.h"
#include "lookup/train_list.h"
#include "query/result_list.h"
#include "query/ticket_query.h"
#include "window/controls.h"
#include "window/travel_date.h"

namespace {

// Control events and the handlers they run. Events not listed keep the runtime's default
// behaviour (closing the window, for one, is not intercepted).
const WiringRow kWiring[] = {
    {kMainWindow, kEventCreated, [](int, int, int) { OnMainWindowCreated(); }},
    {月组合框, kEventListItemSelected, [](int, int, int) { OnMonthSelected(); }},
    {日组合框, kEventListItemSelected, [](int, int, int) { OnDaySelected(); }},
    {全部选择框, kEventClicked, [](int, int, int) { OnAllClassesClicked(); }},
    {特快选择框, kEventClicked, [](int, int, int) { OnClassBoxClicked(特快选择框); }},
    {直特选择框, kEventClicked, [](int, int, int) { OnClassBoxClicked(直特选择框); }},
    {动车选择框, kEventClicked, [](int, int, int) { OnClassBoxClicked(动车选择框); }},
    {快速选择框, kEventClicked, [](int, int, int) { OnClassBoxClicked(快速选择框); }},
    {普快选择框, kEventClicked, [](int, int, int) { OnClassBoxClicked(普快选择框); }},
    {临客选择框, kEventClicked, [](int, int, int) { OnClassBoxClicked(临客选择框); }},
    {时钟1, kEventTick, [](int, int, int) { OnClockTick(); }},
    {外形框1, kEventMouseMove, OnBannerFrameMouseMove},
    {跑马灯标签, kEventMouseMove, OnBannerMouseMove},
    {跑马灯标签, kEventMouseLeave, OnBannerMouseLeft},
    {跑马灯标签, kEventLeftButtonUp, OnBannerClicked},
    // ---- Rows of the other subsystems: the station boxes and the train box (lookup),
    // ---- and the three query buttons (query).
    // A change of either station, typed or picked, clears the train picked for the pair.
    {发站组合框, kEventEditChanged,
     [](int x, int y, int keys) {
       ClearTrainPick();
       OnDepartureStationEdited(x, y, keys);
     }},
    {到站组合框, kEventEditChanged,
     [](int x, int y, int keys) {
       ClearTrainPick();
       OnArrivalStationEdited(x, y, keys);
     }},
    {发站组合框, kEventListItemSelected, ClearTrainPick},
    {到站组合框, kEventListItemSelected, ClearTrainPick},
    {车次组合框, kEventListDropDown, LoadTrainList},
    {车次组合框, kEventListItemSelected, OnTrainPicked},
    {车次组合框, kEventDeletePressed, ClearTrainPick},
    {查询按钮, kEventClicked, OnQueryButtonClicked},
    {学生按钮, kEventClicked, OnStudentButtonClicked},
    {农民工按钮, kEventClicked, OnMigrantWorkerButtonClicked},
    // ---- The keys of the form: Enter in a box or on a stop-kind button or class box runs
    // ---- the ordinary query, F5 the last query again; and the result list's headers.
    {月组合框, kEventEnterPressed, OnFormEnterPressed},
    {日组合框, kEventEnterPressed, OnFormEnterPressed},
    {发站组合框, kEventEnterPressed, OnFormEnterPressed},
    {到站组合框, kEventEnterPressed, OnFormEnterPressed},
    {车次组合框, kEventEnterPressed, OnFormEnterPressed},
    {全部单选框, kEventEnterPressed, OnFormEnterPressed},
    {始发单选框, kEventEnterPressed, OnFormEnterPressed},
    {终到单选框, kEventEnterPressed, OnFormEnterPressed},
    {始终单选框, kEventEnterPressed, OnFormEnterPressed},
    {过路单选框, kEventEnterPressed, OnFormEnterPressed},
    {全部选择框, kEventEnterPressed, OnFormEnterPressed},
    {特快选择框, kEventEnterPressed, OnFormEnterPressed},
    {直特选择框, kEventEnterPressed, OnFormEnterPressed},
    {动车选择框, kEventEnterPressed, OnFormEnterPressed},
    {快速选择框, kEventEnterPressed, OnFormEnterPressed},
    {普快选择框, kEventEnterPressed, OnFormEnterPressed},
    {临客选择框, kEventEnterPressed, OnFormEnterPressed},
    {kMainWindow, kEventRefreshPressed, OnRefreshPressed},
    // Escape cancels the queries that wait and, on the several-days page, its run.
    {kMainWindow, kEventEscapePressed,
     [](int x, int y, int keys) {
       CancelWaitingQueries(x, y, keys);
       if (TabbedPage(kMainWindow, 主选择夹) == 5) OnCancelDaysClicked(x, y, keys);
     }},
    {列表框, kEventColumnClicked, OnResultColumnClicked},
    // ---- The watched trains: their schedule and the two buttons of their page.
    // ---- Every second: the travel date follows a change of the day, and the watches step.
    {提醒时钟, kEventTick,
     [](int x, int y, int keys) {
       FollowTheDayChange();
       OnWatchTimerTick(x, y, keys);
     }},
    {取消提醒按钮, kEventClicked, OnCancelWatchesClicked},
    {全部取消按钮, kEventClicked, OnCancelAllWatchesClicked},
    // ---- Several days at a glance: the run, its pace, the class shown and the table.
    {查询这几天按钮, kEventClicked, OnQueryDaysClicked},
    {取消多日按钮, kEventClicked, OnCancelDaysClicked},
    {多日时钟, kEventTick, OnDaysTimerTick},
    {座别组合框, kEventListItemSelected, OnDaysClassPicked},
    {多日列表框, kEventColumnClicked, OnDaysColumnClicked},
    {多日列表框, kEventRowActivated, OnDaysRowActivated},
};

}  // namespace

const std::vector<WiringRow>& MainWindowWiring() {
  static const std::vector<WiringRow> rows(std::begin(kWiring), std::end(kWiring));
  return rows;
}

std::vector<ListMenuItem> ResultListMenu() {
  // In the order the menu shows them.
  return {
      {"有票时提醒我"_gbk, 0, OnWatchResultRows},
      {"复制"_gbk, 'C', OnCopyResultRows},
      {"全选"_gbk, 'A', OnSelectAllResultRows},
      {"查看这几天"_gbk, 0, OnViewTheseDays, TheseDaysCanBeViewed},
      {"取消查询"_gbk, 0, CancelWaitingQueries, QueryWaiting},
  };
}
