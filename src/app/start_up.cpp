#include "app/start_up.h"

#include "app/watch_page.h"
#include "app/wiring.h"
#include "days/days_page.h"

#include "platform/caption_lines.h"
#include "platform/gui_runtime.h"
#include "platform/local_clock.h"
#include "query/ticket_query.h"
#include "settings/program_settings.h"
#include "window/controls.h"
#include "window/resize_anchors.h"
#include "window/tool_tips.h"
#include "window/travel_date.h"
#include "window/weather_page.h"

namespace {

constexpr int kOliveGreen = 2;
constexpr Rgb kProblemRed{255, 0, 0};
constexpr int kCellWidth = 12;

// What was wrong with the settings, where the user sees it: the first message in the
// information line, in red, and every message in its tool tip, until a query writes the
// line. Standard error has had them already.
void ShowSettingsProblems() {
  const std::vector<std::string> messages = SettingsMessages();
  if (messages.empty()) return;
  const Text line = "设置有误，已用默认值："_gbk + GbkFromUtf8(messages.front());
  Text all;
  for (const std::string& message : messages) {
    if (!all.empty()) all += "\n";
    all += GbkFromUtf8(message);
  }
  SetLabelTextColour(kMainWindow, 信息标签, kProblemRed);
  SetControlCaption(kMainWindow, 信息标签,
                    ElideCaption(line, kCellWidth, ControlWidth(kMainWindow, 信息标签)));
  SetControlToolTip(kMainWindow, 信息标签, all);
}

}  // namespace

void OnMainWindowCreated() {
  ApplyVisualTheme(kOliveGreen);
  for (const ToolTipRow& row : MainWindowToolTips()) {
    SetControlToolTip(kMainWindow, row.control, row.tip);
  }
  for (const ResizeAnchorRow& row : MainWindowResizeAnchors()) {
    SetControlResizeAnchors(kMainWindow, row.control, row.anchors);
  }
  SetListViewMenu(kMainWindow, 列表框, ResultListMenu());
  SetUpWatches();
  SetUpSeveralDays();
  ForgetLastQueryButton();
  SelectTravelDay(TodayLocalDate());
  ShowWeatherPage();
  ShowSettingsProblems();
}
