// The form as a desktop user works it, with real key and mouse events in the real window:
// the cases every runtime shares (support/window_cases.h: the Tab order, the radio group
// as one stop, the pages, the disclaimer), the focus frame, and picking from each kind of
// list by keyboard and by mouse, against a loopback server that records each request.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusFrame>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/wiring.h"
#include "platform/qt/qstring_text.h"
#include "support/main_window_fixture.h"
#include "support/recording_server.h"
#include "window/layout.h"

namespace {

// Matched as a substring of the request line, both to choose the server's reply and to pick the
// ticket queries out of all recorded requests.
const char kTicketPath[] = "/TrainQuery/iframeLeftTicketByStation.jsp";

// The names go in unescaped and in the given order, which is the order the tests count rows by.
std::string OptionReply(const std::vector<std::string>& names) {
  std::string reply = "<complete>";
  for (const std::string& name : names) reply += "<option value=\"v\">" + name + "</option>";
  return reply + "</complete>";
}

// The value of `key` in a form body or query, or "<absent>".
std::string FieldValue(const std::string& fields, const std::string& key) {
  // Fields end at '&' or at a space, so a whole request line works as well as a form body: the
  // space before "HTTP/1.1" ends the last field. A parameter right behind '?' belongs to the
  // path's field and is not found.
  for (std::size_t at = 0; at != std::string::npos;) {
    const std::size_t end = fields.find_first_of("& ", at);
    const std::string field = fields.substr(at, end == std::string::npos ? end : end - at);
    // Only a field that begins with the key counts: "day3" does not match "nday3=16". The value
    // comes back as sent, with its percent escapes.
    if (field.rfind(key + "=", 0) == 0) return field.substr(key.size() + 1);
    at = end == std::string::npos ? end : end + 1;
  }
  return "<absent>";
}

// For messages only: the layout's GBK name as UTF-8, or the number of an id that the layout does
// not list.
std::string NameOf(UnitId control) {
  for (const ControlLayout& c : MainWindowLayout().controls) {
    if (c.id == control) return QStringFromGbk(c.name).toStdString();
  }
  return control == 0 ? "(none)" : std::to_string(control);
}

// List-item-selected events of the month box, counted on their way to the real handler.
int monthPicks = 0;
// Filled by LoadWindow with the handler it displaces. CountMonthPick calls it without a check, so
// no month event may come before that.
EventHandler monthHandler = nullptr;
void CountMonthPick(int x, int y, int keys) {
  ++monthPicks;
  monthHandler(x, y, keys);
}

// The real window with one handler wrapped for counting, talking to a loopback server that answers
// by what the request holds. Both suggestion lists, the train list and the ticket page come from
// here, and a test reads back what was asked from the server's record.
class KeyboardTest : public MainWindowTest {
 protected:
  KeyboardTest()
      : server_([](const RecordedRequest& request) {
          const std::string& line = request.requestLine;
          std::string body = "<complete></complete>";
          // The form sends the typed letters in capitals, so "bj" arrives as BJ. The '&' keeps a
          // longer input from matching.
          if (line.find("inputValue=BJ&") != std::string::npos) {
            body = OptionReply({"北京", "北京西"});
          } else if (line.find("inputValue=SH&") != std::string::npos) {
            body = OptionReply({"上海", "上海虹桥"});
          } else if (request.body.find("method=queryststrainall") == 0) {
            body = OptionReply({"T1", "K2", "Z3"});
          } else if (line.find(kTicketPath) != std::string::npos) {
            // A page without trains is enough, as these tests look at the query and not at its
            // result.
            body = "<html></html>";
          }
          return RecordingServer::Response(200, body);
        }) {}

  void SetUp() override {
    // The server is a member and so already has its port here. The host is set before the base
    // class sets the window up.
    setenv("QUENLOR_TICKET_HOST", server_.hostPort().c_str(), 1);
    monthPicks = 0;
    MainWindowTest::SetUp();
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    // Left set, the variable would point later tests in the same process at a server that is gone.
    unsetenv("QUENLOR_TICKET_HOST");
  }

  bool LoadWindow() override {
    std::vector<WiringRow> wiring = MainWindowWiring();
    for (WiringRow& row : wiring) {
      // Only the month box's selection row is exchanged; each other row keeps the program's own
      // handler. Were no row to match, monthPicks would stay at 0.
      if (row.control == 月组合框 && row.event == kEventListItemSelected) {
        monthHandler = row.handler;
        row.handler = CountMonthPick;
      }
    }
    return RuntimeLoadWindow(MainWindowLayout(), wiring);
  }

  void focus(UnitId control) {
    widget(control)->setFocus(Qt::OtherFocusReason);
    // A failed ASSERT leaves only this helper, and the calling test runs on.
    ASSERT_EQ(focusedControl(), control);
  }

  // The row highlighted in the open list of `combo`, -1 for none.
  int highlighted(UnitId combo) const {
    QAbstractItemView* view = widgetAs<QComboBox>(combo)->view();
    const QModelIndexList selected = view->selectionModel()->selectedIndexes();
    // The selected row and the view's current row must be the same one; if they differ, or several
    // rows are selected, the answer is -1 as well.
    if (selected.size() != 1 || selected.front() != view->currentIndex()) return -1;
    return selected.front().row();
  }

  // Suggestion and train list requests are recorded too, so a count of ticket queries needs this
  // filter.
  std::vector<RecordedRequest> ticketRequests() const {
    std::vector<RecordedRequest> found;
    for (const RecordedRequest& request : server_.requests()) {
      if (request.requestLine.find(kTicketPath) != std::string::npos) found.push_back(request);
    }
    return found;
  }

  RecordingServer server_;
};

// The shared main-window cases (support/window_cases.h), driven with Qt Test's events.
class MainWindowCases : public MainWindowTest {
 protected:
  void focusOn(UnitId control) {
    widget(control)->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(focusedControl(), control);
  }
  UnitId focused() const { return focusedControl(); }
  void pressTab(bool back) {
    // Qt reports Shift+Tab as a key of its own, Key_Backtab with the Shift modifier, so that is
    // what is sent.
    if (back) {
      key(Qt::Key_Backtab, Qt::ShiftModifier);
    } else {
      key(Qt::Key_Tab);
    }
  }
  void pressArrow(int step) { key(step > 0 ? Qt::Key_Right : Qt::Key_Left); }
  // `pageKeys` chooses between the two ways to turn a page: Ctrl+PgUp and Ctrl+PgDn, or Ctrl+Tab
  // with and without Shift.
  void pressPageKey(bool back, bool pageKeys) {
    if (pageKeys) {
      key(back ? Qt::Key_PageUp : Qt::Key_PageDown, Qt::ControlModifier);
    } else if (back) {
      key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    } else {
      key(Qt::Key_Tab, Qt::ControlModifier);
    }
  }
  void pressEscape() { key(Qt::Key_Escape); }
  void showTab(int page) { showPage(page); }
  void expectTheTabsShow(int page) {
    // Pages count from 1, the tab widget's index from 0.
    EXPECT_EQ(widgetAs<QTabWidget>(主选择夹)->currentIndex(), page - 1);
  }
  bool shownOnScreen(UnitId control) const { return widget(control)->isVisible(); }
  bool isReadOnlyTextArea(UnitId control) const {
    auto* area = widgetAs<QPlainTextEdit>(control);
    return area != nullptr && area->isReadOnly();
  }
  // A control that is no text area gives an empty string, the same as an empty area does;
  // isReadOnlyTextArea tells them apart.
  std::u16string textShown(UnitId control) const {
    auto* area = widgetAs<QPlainTextEdit>(control);
    return area == nullptr ? std::u16string() : area->toPlainText().toStdU16String();
  }
  void clickAndType(UnitId control, int x, int y, const std::string& letters) {
    clickAt(control, QPoint(x, y));
    QTest::keyClicks(widget(control), QString::fromStdString(letters));
  }
};

}  // namespace

#include "support/window_cases.h"

namespace {

TEST_F(KeyboardTest, LettersTypedAfterTabGoToTheNextBox) {
  focus(发站组合框);
  key(Qt::Key_Tab);
  // With no widget given, Qt Test sends the keys to whatever has the focus, which is the point
  // here. The cast chooses between the QWidget and QWindow overloads.
  QTest::keyClicks(static_cast<QWidget*>(nullptr), "sh");
  EXPECT_EQ(ComboEditText(kMainWindow, 到站组合框), "sh");
  EXPECT_EQ(ComboEditText(kMainWindow, 日组合框), "17");
  ASSERT_EQ(server_.requests().size(), 1u);  // "s" alone asks nothing
  EXPECT_EQ(FieldValue(server_.requests().back().requestLine, "inputValue"), "SH");
}

TEST_F(KeyboardTest, TheFocusedControlHasADarkFrameRoundIt) {
  for (const UnitId control : {月组合框, 发站组合框, 全部单选框, 动车选择框, 查询按钮, 列表框}) {
    SCOPED_TRACE(NameOf(control));
    focus(control);
    QWidget* own = widget(control);
    QFocusFrame* frame = nullptr;
    // The frame of the control before may still be there, so a frame counts only when it is
    // visible and belongs to this control.
    ASSERT_TRUE(waitUntil([&] {
      for (QFocusFrame* candidate : window()->findChildren<QFocusFrame*>()) {
        if (candidate->isVisible() && candidate->widget() == own) frame = candidate;
      }
      return frame != nullptr;
    }));
    const QImage shown = window()->grab().toImage();
    const QPoint topLeft = own->mapTo(window(), QPoint(0, 0));
    const QColor dark = frame->palette().color(QPalette::Shadow);
    // One pixel outside each edge of the control, half way along it.
    const QPoint outside[] = {
        topLeft + QPoint(-1, own->height() / 2),
        topLeft + QPoint(own->width(), own->height() / 2),
        topLeft + QPoint(own->width() / 2, -1),
        topLeft + QPoint(own->width() / 2, own->height()),
    };
    // A control at x 100 with width 60 covers 100 to 159, so the points tested are 99 and 160. The
    // grabbed image is in device pixels, hence the scaling by the ratio.
    for (const QPoint& at : outside) {
      EXPECT_EQ(QColor(shown.pixel(at * shown.devicePixelRatio())), dark)
          << "at " << at.x() << ", " << at.y();
    }
  }
}

// The cases share one window and each starts where the last one ended, so their order matters. The
// month goes from row 4 to 6, then to 5, and Enter on the unmoved row 5 still raises the event.
TEST_F(KeyboardTest, ListsOpenHighlightedAndPickByKeyboard) {
  struct Case {
    const char* name;
    UnitId box;
    std::function<void()> prepare;
    Qt::Key openKey;
    Qt::KeyboardModifiers openModifiers;
    int highlightedAtOpen;
    std::vector<Qt::Key> keys;  // then Enter
    int picked;
    // The expected count for this case alone; the global of the same name is reset before each
    // case.
    int monthPicks;
  };
  auto typeBj = [&] {
    // The first station case leaves 北京 in the box, so it is emptied before the letters are typed
    // again.
    SetComboEditText(kMainWindow, 发站组合框, "");
    typeInto(发站组合框, "bj");
  };
  // The station cases leave 北京西 as the departure; with this the form has both stations when the
  // train list is fetched.
  auto arrival = [&] { SetComboEditText(kMainWindow, 到站组合框, "上海"_gbk); };
  const Case cases[] = {
      // Today is 17 May: the month box stands on "5", the day box on "17".
      {"month, Alt+Down",
       月组合框,
       [] {},
       Qt::Key_Down,
       Qt::AltModifier,
       4,
       {Qt::Key_Down, Qt::Key_Down},
       6,
       1},
      {"month, F4", 月组合框, [] {}, Qt::Key_F4, Qt::NoModifier, 6, {Qt::Key_Up}, 5, 1},
      {"month, space", 月组合框, [] {}, Qt::Key_Space, Qt::NoModifier, 5, {}, 5, 1},
      // Picking a month put the day back on "1".
      {"day, F4", 日组合框, [] {}, Qt::Key_F4, Qt::NoModifier, 0,
       std::vector<Qt::Key>(15, Qt::Key_Down), 15, 0},
      // Fresh suggestions: nothing is current.
      {"station, Alt+Down", 发站组合框, typeBj, Qt::Key_Down, Qt::AltModifier, 0, {}, 0, 0},
      {"station, F4", 发站组合框, typeBj, Qt::Key_F4, Qt::NoModifier, 0, {Qt::Key_Down}, 1, 0},
      // Each opening fetches the list afresh, headed by 全部车次; a train picked before that
      // the new list still holds stays picked.
      {"train, F4",
       车次组合框,
       arrival,
       Qt::Key_F4,
       Qt::NoModifier,
       0,
       {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down},
       3,
       0},
      {"train, space", 车次组合框, [] {}, Qt::Key_Space, Qt::NoModifier, 3, {Qt::Key_Up}, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    monthPicks = 0;
    c.prepare();
    // Preparing may type into a box, so the focus is set after it and the opening key goes to the
    // right one.
    focus(c.box);
    key(c.openKey, c.openModifiers);
    ASSERT_TRUE(waitUntil([&] { return dropDownOpen(c.box); })) << "the list did not open";
    EXPECT_EQ(highlighted(c.box), c.highlightedAtOpen);
    for (const Qt::Key k : c.keys) key(k);
    key(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return !dropDownOpen(c.box); })) << "Enter left the list open";
    EXPECT_EQ(ComboSelection(kMainWindow, c.box), c.picked);
    EXPECT_EQ(monthPicks, c.monthPicks);
  }
  // The picks reach the query: month 6, day 16, 北京西 and the second train.
  SetComboEditText(kMainWindow, 到站组合框, "上海"_gbk);
  focus(查询按钮);
  key(Qt::Key_Space);
  ASSERT_TRUE(waitUntil([&] { return ticketRequests().size() == 1; }));
  // Rows count from 0: month row 5 is sent as "06" and day row 15 as "16". Train row 2 is K2,
  // since 全部车次 is row 0 and T1 row 1. The station is compared as percent-escaped UTF-8.
  const std::string body = ticketRequests().front().body;
  EXPECT_EQ(FieldValue(body, "nmonth3"), "06");
  EXPECT_EQ(FieldValue(body, "nday3"), "16");
  EXPECT_EQ(FieldValue(body, "startStation_ticketLeft"), "%E5%8C%97%E4%BA%AC%E8%A5%BF");
  EXPECT_EQ(FieldValue(body, "trainCode"), "K2");
}

TEST_F(KeyboardTest, EscapeClosesTheListAndLeavesTheBoxAsItWas) {
  typeInto(发站组合框, "bj");
  for (const UnitId box : {月组合框, 发站组合框}) {
    SCOPED_TRACE(NameOf(box));
    const int selection = ComboSelection(kMainWindow, box);
    const Text text = ComboEditText(kMainWindow, box);
    focus(box);
    key(Qt::Key_F4);
    ASSERT_TRUE(waitUntil([&] { return dropDownOpen(box); }));
    // Moves the highlight off the current row, so that Escape has a change to discard.
    key(Qt::Key_Down);
    key(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !dropDownOpen(box); }));
    EXPECT_EQ(ComboSelection(kMainWindow, box), selection);
    EXPECT_EQ(ComboEditText(kMainWindow, box), text);
  }
  EXPECT_EQ(monthPicks, 0);
}

TEST_F(KeyboardTest, AMousePickRaisesTheEventOnce) {
  pickItem(月组合框, 1);
  EXPECT_EQ(monthPicks, 1);
  // Row 1 is February. Its 28 days show that the counting handler passed the event on and the real
  // one refilled the day box.
  EXPECT_EQ(ComboItemCount(kMainWindow, 日组合框), 28);
}

TEST_F(KeyboardTest, AClickOutsideTheListClosesItAndReachesWhatItHits) {
  // Both stations are filled in because the query button only prompts when they are missing, and
  // no request would come.
  SetComboEditText(kMainWindow, 发站组合框, "北京"_gbk);
  SetComboEditText(kMainWindow, 到站组合框, "上海"_gbk);
  struct Case {
    const char* name;
    UnitId open;
    UnitId target;
    std::function<bool()> reached;
  };
  const Case cases[] = {
      {"the query button", 月组合框, 查询按钮, [&] { return ticketRequests().size() == 1; }},
      {"a check box", 日组合框, 特快选择框,
       [] { return !IsChecked(kMainWindow, 特快选择框) && !IsChecked(kMainWindow, 全部选择框); }},
      {"another box's arrow", 月组合框, 日组合框, [&] { return dropDownOpen(日组合框); }},
      {"a radio button", 车次组合框, 过路单选框, [] { return IsChecked(kMainWindow, 过路单选框); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openDropDown(c.open);
    click(c.target);
    EXPECT_TRUE(waitUntil([&] { return !dropDownOpen(c.open); }));
    EXPECT_TRUE(waitUntil(c.reached));
    // The third case ends with the day list open; it is closed here so that it does not catch the
    // next case's clicks.
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    EXPECT_EQ(NameOf(focusedControl()), NameOf(c.target));
  }
  // Each click arrived once: one query, one toggle.
  EXPECT_EQ(ticketRequests().size(), 1u);
  // A second toggle would have ticked the box again.
  EXPECT_FALSE(IsChecked(kMainWindow, 特快选择框));
  EXPECT_EQ(monthPicks, 0);
}

// The page keys take the focus from the page that goes straight to the tab strip: on its
// way it stops on nothing else (the browser, the next stop outside the page, was focused
// for a moment, and a screen reader spoke it).
TEST_F(MainWindowCases, ThePageKeysTakeTheFocusToTheStripAndNowhereElse) {
  // The browser's inner widget could take the focus, so the test waits until it exists; without it
  // the check would prove little.
  ASSERT_TRUE(waitUntil([&] { return widget(浏览器)->findChild<QWidget*>() != nullptr; }));
  for (bool back : {false, true}) {
    SCOPED_TRACE(back ? "Ctrl+PgUp" : "Ctrl+PgDn");
    showTab(1);
    focusOn(查询按钮);
    std::vector<QWidget*> visited;
    // A null `now` is recorded too, so a moment without any focus also counts as a stop. The
    // lambda refers to the local `visited` and has to be disconnected before that goes out of
    // scope.
    const QMetaObject::Connection watching = QObject::connect(
        qApp, &QApplication::focusChanged, [&](QWidget*, QWidget* now) { visited.push_back(now); });
    pressPageKey(back, true);
    QObject::disconnect(watching);
    // From page 1 the way back wraps round to page 5.
    expectTheTabsShow(back ? 5 : 2);
    QTabWidget* tabs = widgetAs<QTabWidget>(主选择夹);
    EXPECT_EQ(visited, std::vector<QWidget*>{tabs->tabBar()});
  }
}

}  // namespace
