#include "app/start_up.h"

#include "app/watch_page.h"
#include "app/wiring.h"

#include "platform/gui_runtime.h"
#include "platform/local_clock.h"
#include "query/ticket_query.h"
#include "window/controls.h"
#include "window/resize_anchors.h"
#include "window/tool_tips.h"
#include "window/travel_date.h"
#include "window/weather_page.h"

namespace {

constexpr int kOliveGreen = 2;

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
  ForgetLastQueryButton();
  SelectTravelDay(TodayLocalDate());
  ShowWeatherPage();
}
