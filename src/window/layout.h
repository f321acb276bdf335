// The main window as data: every control with its identifier, kind, name, parent, page,
// geometry, caption, colours, font and initial state.
#pragma once

#include <vector>

#include "platform/gui_layout.h"
#include "platform/text.h"

// Built once, on the first call, from the settings of that moment.
const WindowLayout& MainWindowLayout();
// The same layout built afresh from the present settings.
WindowLayout BuildMainWindowLayout();
// The banner caption: the notice followed by the maker's address in its short form
// (without the scheme and the trailing slash), so that it fits the banner label; when that
// is the sample service that the program started itself, the note says so instead:
// "（示例数据，127.0.0.1:PORT）".
Text BannerCaption(const Text& homePage);
// The form legend 透明标签1 with `year` as the travel date's year.
Text FormLegend(int year);
// The columns of the several-days table that every day shares: 车次 to 历时.
std::vector<ListColumn> SeveralDaysTrainColumns();
// The program's version, as its release notes give it.
Text ProgramVersion();
