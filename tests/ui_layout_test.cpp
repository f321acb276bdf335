// The window as laid out: every control exists under its name, positions count from the
// parent the layout names, the banner lies above the tabs, and the legends' blanks leave
// room for the boxes over them.
#include <gtest/gtest.h>

#include <QTabBar>
#include <QTabWidget>
#include <set>

#include "platform/qt/qstring_text.h"
#include "platform/qt/transparent_label.h"
#include "support/main_window_fixture.h"
#include "window/layout.h"

namespace {

using LayoutTest = MainWindowTest;

TEST_F(LayoutTest, EveryControlStandsWhereItsParentSays) {
  const WindowLayout& layout = MainWindowLayout();
  ASSERT_EQ(layout.controls.size(), 50u);
  // The banner's timer moves its label: stopped, and the label put back at its start, the
  // label stands where the layout says however slowly the checks below run.
  SetTimerInterval(kMainWindow, 时钟1, 0);
  for (const ControlLayout& control : layout.controls)
    if (control.id == 跑马灯标签) SetControlLeft(kMainWindow, control.id, control.left);
  std::set<UnitId> ids;
  for (const ControlLayout& control : layout.controls) {
    SCOPED_TRACE(QStringFromGbk(control.name).toStdString());
    EXPECT_TRUE(ids.insert(control.id).second) << "identifier used twice";
    EXPECT_EQ(ControlLeft(kMainWindow, control.id), control.left);
    EXPECT_EQ(ControlTop(kMainWindow, control.id), control.top);
    EXPECT_EQ(ControlWidth(kMainWindow, control.id), control.width);
    EXPECT_EQ(ControlHeight(kMainWindow, control.id), control.height);
    QWidget* own = widget(control.id);
    if (control.kind == ControlKind::Timer) {
      EXPECT_EQ(own, nullptr);
      continue;
    }
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->objectName(), QStringFromGbk(control.name));
    // The position on the screen, from the parent's top-left corner (the container's
    // includes its tab strip).
    QWidget* parent = control.parent == 0 ? window() : widget(control.parent);
    EXPECT_EQ(own->mapTo(window(), QPoint(0, 0)) - parent->mapTo(window(), QPoint(0, 0)),
              QPoint(control.left, control.top));
  }
}

TEST_F(LayoutTest, TheBannerLiesAboveTheTabsAndLetsTheTabsThrough) {
  QWidget* label = widget(跑马灯标签);
  const QPoint onLabel = label->mapTo(window(), QPoint(40, 8));
  EXPECT_EQ(window()->childAt(onLabel), label);
  auto* tabs = widgetAs<QTabWidget>(主选择夹);
  for (int page = 0; page < tabs->count(); ++page) {
    const QPoint onTab = tabs->tabBar()->mapTo(window(), tabs->tabBar()->tabRect(page).center());
    EXPECT_EQ(window()->childAt(onTab), static_cast<QWidget*>(tabs->tabBar())) << "tab " << page;
  }
}

// The x of the first `before` at or after byte `from` of a legend line, in the half-cell
// metric of the labels (6 pixels a byte).
int LegendX(const ControlLayout& legend, const Text& line, const Text& before,
            std::size_t from = 0) {
  const std::size_t at = line.find(before, from);
  EXPECT_NE(at, Text::npos);
  return legend.left + static_cast<int>(at) * 6;
}

TEST(LegendTest, BlanksLeaveRoomForTheBoxesOverThem) {
  const WindowLayout& layout = MainWindowLayout();
  auto control = [&](UnitId id) -> const ControlLayout& {
    for (const ControlLayout& c : layout.controls) {
      if (c.id == id) return c;
    }
    ADD_FAILURE() << "no control " << id;
    return layout.controls.front();
  };
  const ControlLayout& legend = control(透明标签1);
  const Text first = legend.caption.substr(0, legend.caption.find("\r\n"));
  const Text third = legend.caption.substr(legend.caption.rfind("\r\n") + 2);
  struct Room {
    UnitId box;
    const Text& line;
    Text labelBefore;  // the text the box follows
    Text labelAfter;   // the text after the box's room, empty at the end of the line
  };
  const Room rooms[] = {
      {月组合框, first, "年"_gbk, "月"_gbk},
      {日组合框, first, "月"_gbk, "日"_gbk},
      {发站组合框, third, "发站："_gbk, "到站："_gbk},
      {到站组合框, third, "到站："_gbk, "车次："_gbk},
      {车次组合框, third, "车次："_gbk, ""},
  };
  for (const Room& room : rooms) {
    const ControlLayout& box = control(room.box);
    SCOPED_TRACE(QStringFromGbk(box.name).toStdString());
    const int labelEnd = LegendX(legend, room.line, room.labelBefore) +
                         static_cast<int>(room.labelBefore.size()) * 6;
    EXPECT_LE(labelEnd, box.left + 6) << "the box covers its label";
    if (!room.labelAfter.empty()) {
      const std::size_t afterLabel = room.line.find(room.labelBefore) + room.labelBefore.size();
      EXPECT_GE(LegendX(legend, room.line, room.labelAfter, afterLabel), box.left + box.width)
          << "the box covers the next label";
    }
  }
  // The update time stands in the six blanks of the update note.
  const ControlLayout& note = control(透明标签2);
  const ControlLayout& time = control(更新时间标签);
  const Text blanks(6, ' ');
  const int room = LegendX(note, note.caption, blanks);
  EXPECT_GE(time.left, room);
  EXPECT_LE(time.left + static_cast<int>(time.caption.size()) * 6, room + 6 * 6);
}

TEST_F(LayoutTest, LabelsWrapByTheRulesOfChineseText) {
  auto* note = dynamic_cast<GuiTransparentLabel*>(widget(透明标签3));
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->shownLines(), (std::vector<QString>{QStringLiteral("※以下信息默认按列车发时排"),
                                                      QStringLiteral("序。")}));
  // No line of any label begins with closing punctuation.
  const QString closing = QStringLiteral("。，、；：？！）】」』》”’");
  for (const ControlLayout& control : MainWindowLayout().controls) {
    auto* label = dynamic_cast<GuiTransparentLabel*>(widget(control.id));
    if (label == nullptr) continue;
    SCOPED_TRACE(QStringFromGbk(control.name).toStdString());
    for (const QString& line : label->shownLines()) {
      EXPECT_FALSE(!line.isEmpty() && closing.contains(line.front())) << line.toStdString();
    }
  }
}

TEST(DisclaimerTest, HasItsTitleAndHeadingsOnLinesOfTheirOwn) {
  Text disclaimer;
  for (const ControlLayout& c : MainWindowLayout().controls) {
    if (c.id == 编辑框1) disclaimer = c.caption;
  }
  EXPECT_EQ(disclaimer.rfind("\r\n" + Text(54, ' ') + "软件声明"_gbk + "\r\n\r\n", 0), 0u);
  std::size_t last = 0;
  for (const char* heading : {"知识产权", "免责声明", "软件链接", "条款修订", "法律适用"}) {
    const Text line = "\r\n\r\n" + GbkFromUtf8(heading) + " \r\n";
    const std::size_t at = disclaimer.find(line);
    EXPECT_NE(at, Text::npos) << heading;
    EXPECT_GT(at, last) << heading << " out of order";
    last = at;
  }
}

}  // namespace
