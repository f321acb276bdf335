/*
 * Writes the information label for summaries, prompts and failures alike: ShowLine shortens the
 * text to the label's width, then sets colour, caption and tool tip.
 */
#include "window/information_line.h"

#include "net/ticket_service.h"
#include "platform/caption_lines.h"
#include "platform/gui_runtime.h"
#include "window/controls.h"

namespace {

constexpr Rgb kSummaryGreen{0, 128, 0};
constexpr Rgb kFailureRed{255, 0, 0};
constexpr int kCellWidth = 12;

void ShowLine(const Text& line, const Rgb& colour) {
  const Text shown = ElideCaption(line, kCellWidth, ControlWidth(kMainWindow, 信息标签));
  SetLabelTextColour(kMainWindow, 信息标签, colour);
  SetControlCaption(kMainWindow, 信息标签, shown);
  // A line that fits clears the tool tip, so that the full text of an earlier, longer line doesn't
  // stay behind.
  SetControlToolTip(kMainWindow, 信息标签, shown == line ? Text() : line);
}

}  // namespace

void ShowInformationLine(const Text& line) {
  ShowLine(line, kSummaryGreen);
}

bool StationTextCanBeSent(UnitId box) {
  if (ComboEditTextHasGbkForm(kMainWindow, box)) return true;
  ShowInformationLine("提示：站名中有无法查询的字符。"_gbk);
  return false;
}

bool StationTextsCanBeSent() {
  // The second box is checked only when the first passes, so at most one prompt is shown.
  return StationTextCanBeSent(发站组合框) && StationTextCanBeSent(到站组合框);
}

void ShowRequestFailure(const Text& what, const HttpFetchResult& result) {
  ShowLine(what + FetchFailureWords(result) + "（"_gbk + TicketServiceHost() + "）。"_gbk,
           kFailureRed);
}
