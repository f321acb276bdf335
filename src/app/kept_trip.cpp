/*
 * Carries the watches, the query form and the recent stations from one run to the next.
 * RestoreKeptTrip reads both files, hands the watches to the runner and fills the window;
 * KeepWatches, KeepForm and KeepAnsweredForm write them back. The recent stations, the last answer
 * kept and the file messages live in function-local statics that these functions share. The swap
 * button and the opening station lists work directly on the two station boxes.
 */
#include "app/kept_trip.h"

#include <optional>
#include <utility>

#include "keep/form_file.h"
#include "keep/watch_file.h"
#include "lookup/train_list.h"
#include "platform/gui_runtime.h"
#include "platform/kept_file.h"
#include "platform/local_clock.h"
#include "platform/log_line.h"
#include "query/ticket_query.h"
#include "watch/watch_runner.h"
#include "window/controls.h"
#include "window/travel_date.h"

namespace {

// The position in this table and the next is the index into the form's stopKinds and classes, so
// reordering a row would change what a kept form means. The loops run to the size of the form's
// arrays, so each table needs at least that many rows.
constexpr UnitId kStopKindButtons[] = {全部单选框, 始发单选框, 终到单选框, 始终单选框, 过路单选框};
constexpr UnitId kClassBoxes[] = {全部选择框, 特快选择框, 直特选择框, 动车选择框,
                                  快速选择框, 普快选择框, 临客选择框};

std::vector<std::string>& Messages() {
  static std::vector<std::string> messages;
  return messages;
}

// The stations used last, newest first.
std::vector<Text>& RecentStations() {
  static std::vector<Text> stations;
  return stations;
}

// The form of the answer kept last, so that one answer is kept once.
std::optional<TicketQueryForm>& KeptAnswer() {
  static std::optional<TicketQueryForm> form;
  return form;
}

void Say(const std::string& problem) {
  if (problem.empty()) return;
  Messages().push_back(problem);
  WriteLogLine("quenlor: " + LoggedValue(problem));
}

// The form as the window holds it now.
TicketQueryForm WindowForm() {
  TicketQueryForm form;
  const TravelDate date = TravelDateDigits();
  form.month = date.month;
  form.day = date.day;
  form.year = TravelYear(date);
  form.departure = ComboEditText(kMainWindow, 发站组合框);
  form.arrival = ComboEditText(kMainWindow, 到站组合框);
  for (std::size_t i = 0; i < form.stopKinds.size(); ++i)
    form.stopKinds[i] = IsChecked(kMainWindow, kStopKindButtons[i]);
  for (std::size_t i = 0; i < form.classes.size(); ++i)
    form.classes[i] = IsChecked(kMainWindow, kClassBoxes[i]);
  return form;
}

void ShowForm(const KeptForm& kept) {
  const TicketQueryForm& form = kept.form;
  SelectTravelDay(KeptTravelDay(form, TodayLocalDate()));
  SetComboEditText(kMainWindow, 发站组合框, form.departure);
  SetComboEditText(kMainWindow, 到站组合框, form.arrival);
  // A form with no stop kind checked keeps the layout's.
  bool anyStopKind = false;
  for (const bool checked : form.stopKinds) anyStopKind = anyStopKind || checked;
  if (anyStopKind) {
    for (std::size_t i = 0; i < form.stopKinds.size(); ++i)
      SetChecked(kMainWindow, kStopKindButtons[i], form.stopKinds[i]);
  }
  for (std::size_t i = 0; i < form.classes.size(); ++i)
    SetChecked(kMainWindow, kClassBoxes[i], form.classes[i]);
}

}  // namespace

void RestoreKeptTrip() {
  Messages().clear();
  KeptWatches watches = ReadWatchesFile(KeptFilePath(kWatchesFileName));
  // Having a problem to report does not stop the restore: the watches that were read are still
  // handed over, and the form file is still tried.
  Say(watches.problem);
  RestoreWatches(std::move(watches.watches));
  const ReadForm form = ReadFormFile(KeptFilePath(kFormFileName));
  Say(form.problem);
  if (form.kept) {
    RecentStations() = form.kept->recentStations;
    ShowForm(*form.kept);
  }
}

const std::vector<std::string>& KeptFileMessages() {
  return Messages();
}

void KeepWatches() {
  WriteWatchesFile(KeptFilePath(kWatchesFileName), ProgramWatches());
}

void KeepForm() {
  // Takes the boxes as they stand, including edits made since the last query, whereas
  // KeepAnsweredForm writes the form that the shown answer belongs to.
  WriteFormFile(KeptFilePath(kFormFileName), {WindowForm(), RecentStations()});
}

void KeepAnsweredForm() {
  const std::optional<TicketQueryForm>& shown = ShownAnswerForm();
  // Repeating the same query writes nothing. Only the last form is remembered, so queries A, B, A
  // write three times, and the first answer of a run is written even if the file already holds it.
  if (!shown || (KeptAnswer() && *KeptAnswer() == *shown)) return;
  KeptAnswer() = shown;
  // The arrival goes in before the departure, so the departure counts as the more recently used of
  // the two.
  UseRecentStation(RecentStations(), shown->arrival);
  UseRecentStation(RecentStations(), shown->departure);
  KeptForm kept{*shown, RecentStations()};
  WriteFormFile(KeptFilePath(kFormFileName), kept);
}

void OnSwapStationsClicked(int, int, int) {
  // Both texts are read before either box is written; otherwise the first write would destroy one
  // of them.
  const Text departure = ComboEditText(kMainWindow, 发站组合框);
  const Text arrival = ComboEditText(kMainWindow, 到站组合框);
  // Each box's list holds the suggestions for its own text: they go with the swap too.
  ComboRemoveAllItems(kMainWindow, 发站组合框);
  ComboRemoveAllItems(kMainWindow, 到站组合框);
  SetComboEditText(kMainWindow, 发站组合框, arrival);
  SetComboEditText(kMainWindow, 到站组合框, departure);
  ClearTrainPick();
}

void OnStationListOpening(UnitId box) {
  if (!ComboEditText(kMainWindow, box).empty()) return;
  // Emptied first, so that opening the list again does not add the same stations twice.
  ComboRemoveAllItems(kMainWindow, box);
  for (const Text& station : RecentStations()) ComboAddItem(kMainWindow, box, station);
}
