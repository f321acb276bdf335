// What both runtimes' suites check of an information line after a query: the label reaches
// the sort note on its right, the line stays on one line in it, and a line too long for it
// ends in "…" with the whole line as the label's tool tip (none when it fits).
#pragma once

#include <gtest/gtest.h>

#include "platform/caption_lines.h"
#include "platform/gui_runtime.h"
#include "platform/text.h"
#include "window/controls.h"

inline void ExpectInformationLineOnOneLine(const Text& whole, bool elided) {
  const Text shown = ControlCaption(kMainWindow, 信息标签);
  EXPECT_EQ(ControlLeft(kMainWindow, 信息标签) + ControlWidth(kMainWindow, 信息标签),
            ControlLeft(kMainWindow, 透明标签3));
  EXPECT_EQ(CaptionLines(shown, 12, ControlWidth(kMainWindow, 信息标签)).size(), 1u);
  if (elided) {
    const Text ellipsis = "…"_gbk;
    ASSERT_GT(shown.size(), ellipsis.size());
    EXPECT_EQ(shown.substr(shown.size() - ellipsis.size()), ellipsis);
    EXPECT_EQ(whole.rfind(shown.substr(0, shown.size() - ellipsis.size()), 0), 0u);
    EXPECT_EQ(ControlToolTip(kMainWindow, 信息标签), whole);
  } else {
    EXPECT_EQ(shown, whole);
    EXPECT_EQ(ControlToolTip(kMainWindow, 信息标签), "");
  }
}
