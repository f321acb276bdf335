// The window as a screen reader meets it, through Qt's accessibility: every control under
// its role, name, description and state, the drawn labels as static text in reading order
// and following their captions, every write of the information line and the watches' news
// announced once through the window's notice, the result list as a table, and nothing in
// the tree that a listener could not reach.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPointer>
#include <QProcess>
#include <QTableView>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "app/banner.h"
#include "platform/gui_runtime.h"
#include "platform/notification.h"
#include "platform/qt/qstring_text.h"
#include "support/main_window_fixture.h"
#include "support/recording_server.h"
#include "support/runtime_widgets.h"
#include "support/ticket_reply_fixtures.h"
#include "window/accessible_names.h"
#include "window/controls.h"

// Lets a failed expectation show the Qt strings as text.
void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace {

// The accessibility events raised while a test runs.
struct SeenEvent {
  QAccessible::Event type;
  // A guarded pointer turns null when its widget is destroyed, so an old event cannot match a
  // later widget at the same address.
  QPointer<QObject> object;
};
// The update handler is a plain function without a context argument, so the list it fills has to
// be reachable from outside the fixture. The tests share it, and SetUp and TearDown empty it.
std::vector<SeenEvent>& SeenEvents() {
  static std::vector<SeenEvent> events;
  return events;
}
void RecordEvent(QAccessibleEvent* event) {
  // Type and object are copied out, because the event itself belongs to the caller and need not
  // outlive this call.
  SeenEvents().push_back({event->type(), event->object()});
}

class AccessibilityTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // The bridge turns accessibility on once it has reached the accessibility bus.
    ASSERT_TRUE(waitUntil([] { return QAccessible::isActive(); }));
    // While this handler is installed Qt hands it the events in place of the bridge. The list is
    // cleared afterwards, so a test starts without events from the window's creation.
    QAccessible::installUpdateHandler(RecordEvent);
    SeenEvents().clear();
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    // The handler stays in place while the base class tears down, so events raised meanwhile still
    // land in the list; it is emptied last for the next test.
    QAccessible::installUpdateHandler(nullptr);
    SeenEvents().clear();
  }

  QAccessibleInterface* of(UnitId control) const {
    return QAccessible::queryAccessibleInterface(widget(control));
  }
  QString nameOf(UnitId control) const {
    QAccessibleInterface* face = of(control);
    return face == nullptr ? QStringLiteral("<none>") : face->text(QAccessible::Name);
  }
  // How many events of `type` came from the widget of `control` since the last clear.
  int eventsFrom(UnitId control, QAccessible::Event type) const {
    int count = 0;
    for (const SeenEvent& seen : SeenEvents()) {
      if (seen.type == type && seen.object == widget(control)) ++count;
    }
    return count;
  }
  int eventsOf(QAccessible::Event type) const {
    int count = 0;
    for (const SeenEvent& seen : SeenEvents()) count += seen.type == type ? 1 : 0;
    return count;
  }
  // The window's notice as a listener finds it, the window's last child once the window
  // has announced something; null before.
  QAccessibleInterface* notice() const {
    QAccessibleInterface* top = QAccessible::queryAccessibleInterface(window());
    QAccessibleInterface* last = top->child(top->childCount() - 1);
    return last != nullptr && last->role() == QAccessible::Notification ? last : nullptr;
  }
  // How many times the notice showed (each is one announcement) since the last clear.
  int announcements() const {
    int count = 0;
    for (const SeenEvent& seen : SeenEvents()) {
      if (seen.type != QAccessible::ObjectShow || seen.object.isNull()) continue;
      QAccessibleInterface* face = QAccessible::queryAccessibleInterface(seen.object);
      count += face != nullptr && face->role() == QAccessible::Notification ? 1 : 0;
    }
    return count;
  }
};

QString Utf8(const char* text) {
  return QString::fromUtf8(text);
}

TEST_F(AccessibilityTest, EveryControlHasItsRoleNameAndState) {
  struct Case {
    UnitId control;
    QAccessible::Role role;
    const char* name;  // UTF-8
    bool focusable, checked, editable, invisible;
  };
  using Q = QAccessible;
  const Case cases[] = {
      {月组合框, Q::ComboBox, "月", true, false, false, false},
      {日组合框, Q::ComboBox, "日", true, false, false, false},
      {发站组合框, Q::ComboBox, "发站", true, false, true, false},
      {到站组合框, Q::ComboBox, "到站", true, false, true, false},
      {车次组合框, Q::ComboBox, "车次", true, false, false, false},
      {列表框, Q::Table, "余票列表", true, false, false, false},
      {浏览器, Q::Pane, "天气", true, false, false, false},
      {查询按钮, Q::Button, "查询", true, false, false, false},
      {学生按钮, Q::Button, "学生团体查询", true, false, false, false},
      {农民工按钮, Q::Button, "农民工团体查询", true, false, false, false},
      {全部选择框, Q::CheckBox, "全部", true, true, false, false},
      {临客选择框, Q::CheckBox, "临客", true, true, false, false},
      {全部单选框, Q::RadioButton, "全部", true, true, false, false},
      {始终单选框, Q::RadioButton, "始发终到", true, false, false, false},
      {透明标签3, Q::StaticText, "※以下信息默认按列车发时排序。", false, false, false, false},
      {透明标签5, Q::StaticText, "※查询日期根据各地车站可提前买票时间做选择。", false, false, false,
       false},
      // Labels whose captions the program writes: named below by their present caption.
      {信息标签, Q::StaticText, nullptr, false, false, false, false},
      {更新时间标签, Q::StaticText, nullptr, false, false, false, false},
      {透明标签1, Q::StaticText, nullptr, false, false, false, false},
      {跑马灯标签, Q::StaticText, nullptr, false, false, false, false},
      // On the pages not shown.
      {透明标签4, Q::StaticText, "开发中。。。", false, false, false, true},
      {编辑框1, Q::EditableText, "免责声明", true, false, false, true},
      {超级链接框1, Q::StaticText, nullptr, false, false, false, true},
      {提醒列表框, Q::Table, "有票提醒列表", true, false, false, true},
      {取消提醒按钮, Q::Button, "取消提醒", true, false, false, true},
      {全部取消按钮, Q::Button, "全部取消", true, false, false, true},
      {天数组合框, Q::ComboBox, "天数", true, false, false, true},
      {座别组合框, Q::ComboBox, "座别", true, false, false, true},
      {查询这几天按钮, Q::Button, "查询这几天", true, false, false, true},
      {取消多日按钮, Q::Button, "取消", true, false, false, true},
      {多日列表框, Q::Table, "多日余票列表", true, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name != nullptr ? c.name : "a control without a name of its own");
    QAccessibleInterface* face = of(c.control);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), c.role);
    if (c.name != nullptr) {
      EXPECT_EQ(face->text(Q::Name), Utf8(c.name));
    }
    const QAccessible::State state = face->state();
    EXPECT_EQ(bool(state.focusable), c.focusable);
    EXPECT_EQ(bool(state.checked), c.checked);
    EXPECT_EQ(bool(state.editable), c.editable);
    EXPECT_EQ(bool(state.invisible), c.invisible);
  }
  for (UnitId label : {信息标签, 更新时间标签, 透明标签1, 跑马灯标签}) {
    EXPECT_EQ(nameOf(label), DisplayFromGbk(ControlCaption(kMainWindow, label)));
  }
  EXPECT_TRUE(nameOf(透明标签1).startsWith(Utf8("日期：")));
  EXPECT_TRUE(nameOf(跑马灯标签).startsWith(Utf8("余票查询结果仅供参考")));
}

TEST_F(AccessibilityTest, BoxesKeepTheirNamesWhateverTheyHoldAndWhereTheFocusIs) {
  // Typing also moves the focus into the box, which the checks on the focus widget below depend
  // on.
  typeInto(发站组合框, Utf8("北京"));
  EXPECT_EQ(nameOf(发站组合框), Utf8("发站"));
  EXPECT_EQ(of(发站组合框)->text(QAccessible::Value), Utf8("北京"));
  // What has the focus while the user types, the box and its edit field, go by the name.
  QAccessibleInterface* focused =
      QAccessible::queryAccessibleInterface(QApplication::focusWidget());
  ASSERT_NE(focused, nullptr);
  EXPECT_EQ(focused->text(QAccessible::Name), Utf8("发站"));
  // In an editable combo box child 0 is the drop-down list and child 1 the edit field.
  QAccessibleInterface* field = of(发站组合框)->child(1);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->role(), QAccessible::EditableText);
  EXPECT_EQ(field->text(QAccessible::Name), Utf8("发站"));
  EXPECT_EQ(field->text(QAccessible::Value), Utf8("北京"));
  // Items count from zero, so index 6 of the months is "7".
  pickItem(月组合框, 6);
  EXPECT_EQ(nameOf(月组合框), Utf8("月"));
  EXPECT_EQ(of(月组合框)->text(QAccessible::Value), QStringLiteral("7"));
}

TEST_F(AccessibilityTest, TheTabsAndPagesGoByTheirTitles) {
  QAccessibleInterface* tabs = of(主选择夹);
  ASSERT_NE(tabs, nullptr);
  std::vector<QString> tabNames, pageNames;
  for (int i = 0; i < tabs->childCount(); ++i) {
    QAccessibleInterface* child = tabs->child(i);
    if (child->role() == QAccessible::PageTabList) {
      for (int t = 0; t < child->childCount(); ++t) {
        // The strip's scroll arrows are buttons beside the tabs.
        if (child->child(t)->role() == QAccessible::PageTab) {
          tabNames.push_back(child->child(t)->text(QAccessible::Name));
        }
      }
    } else {
      EXPECT_EQ(child->role(), QAccessible::PropertyPage);
      EXPECT_EQ(tabs->indexOfChild(child), i);
      pageNames.push_back(child->text(QAccessible::Name));
    }
  }
  const std::vector<QString> titles = {Utf8("余票查询"), Utf8("票价查询 "), Utf8("关于"),
                                       Utf8("有票提醒"), Utf8("多日余票")};
  EXPECT_EQ(tabNames, titles);
  EXPECT_EQ(pageNames, titles);
}

// The names a listener meets walking the shown controls of the first page, in order.
std::vector<QString> ShownNamesUnder(QAccessibleInterface* parent) {
  std::vector<QString> names;
  for (int i = 0; i < parent->childCount(); ++i) {
    QAccessibleInterface* child = parent->child(i);
    // The links must hold in both directions: a reader goes down through child() and back up
    // through parent() and indexOfChild().
    EXPECT_EQ(child->parent()->object(), parent->object());
    EXPECT_EQ(parent->indexOfChild(child), i);
    // Hidden children still occupy an index, so they are skipped here and not in the loop's
    // counting.
    if (!child->state().invisible) names.push_back(child->text(QAccessible::Name));
  }
  return names;
}

TEST_F(AccessibilityTest, TheFirstPageReadsLineByLineFromTheLeft) {
  QAccessibleInterface* page = of(月组合框)->parent();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->text(QAccessible::Name), Utf8("余票查询"));
  // The names the boxes and the table are given, the present captions of the others.
  const UnitId expected[] = {
      透明标签1,  月组合框,   日组合框,   星期标签,     透明标签5,  发站组合框, 到站组合框,
      车次组合框, 全部单选框, 始发单选框, 终到单选框,   始终单选框, 过路单选框, 全部选择框,
      特快选择框, 直特选择框, 动车选择框, 快速选择框,   普快选择框, 临客选择框, 查询按钮,
      学生按钮,   农民工按钮, 透明标签2,  更新时间标签, 信息标签,   透明标签3,  列表框,
  };
  std::vector<QString> names;
  for (UnitId control : expected) {
    Text name = ControlCaption(kMainWindow, control);
    for (const AccessibleName& named : MainWindowAccessibleNames()) {
      if (named.control == control) name = named.name;
    }
    names.push_back(DisplayFromGbk(name));
  }
  EXPECT_EQ(ShownNamesUnder(page), names);
}

TEST_F(AccessibilityTest, TheWatchPageReadsItsListThenItsButtons) {
  // Pages count from 1 here, so 4 is the last of the four titles. Without this call the three
  // controls would be invisible and ShownNamesUnder would leave them out.
  showPage(4);
  QAccessibleInterface* page = of(提醒列表框)->parent();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->text(QAccessible::Name), Utf8("有票提醒"));
  EXPECT_EQ(ShownNamesUnder(page),
            (std::vector<QString>{Utf8("有票提醒列表"), Utf8("取消提醒"), Utf8("全部取消")}));
}

TEST_F(AccessibilityTest, TheSeveralDaysPageReadsItsLineItsBoxesItsButtonsThenItsTable) {
  showPage(5);
  QAccessibleInterface* page = of(多日列表框)->parent();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->text(QAccessible::Name), Utf8("多日余票"));
  EXPECT_EQ(
      ShownNamesUnder(page),
      (std::vector<QString>{DisplayFromGbk(ControlCaption(kMainWindow, 多日说明标签)),
                            Utf8("天数："), Utf8("天数"), Utf8("座别："), Utf8("座别"),
                            Utf8("查询这几天"), Utf8("取消"), QString(), Utf8("多日余票列表")}));
}

TEST_F(AccessibilityTest, TheWindowReadsTheTabsTheBannerAndTheWeather) {
  QAccessibleInterface* top = QAccessible::queryAccessibleInterface(window());
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->role(), QAccessible::Window);
  EXPECT_EQ(top->text(QAccessible::Name), QStringLiteral("Quenlor"));
  // Then, once the window has announced something, its notice.
  ASSERT_GE(top->childCount(), 3);
  ASSERT_LE(top->childCount(), 4);
  if (top->childCount() == 4) {
    EXPECT_EQ(top->child(3)->role(), QAccessible::Notification);
  }
  EXPECT_EQ(top->child(0)->object(), widget(主选择夹));
  EXPECT_EQ(top->child(1)->object(), widget(外形框1));
  EXPECT_EQ(top->child(2)->object(), widget(浏览器));
  // The banner inside its frame.
  ASSERT_EQ(top->child(1)->childCount(), 1);
  EXPECT_EQ(top->child(1)->child(0)->object(), widget(跑马灯标签));
}

TEST_F(AccessibilityTest, APromptIsAnnouncedOnceAndTheLabelFollowsIt) {
  struct Case {
    const char* departure;  // typed before the query, UTF-8
    const char* prompt;
  };
  const Case cases[] = {{"", "提示：请输入发站名称！"}, {"北京", "提示：请输入到站名称！"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prompt);
    if (*c.departure != '\0') typeInto(发站组合框, Utf8(c.departure));
    SeenEvents().clear();
    click(查询按钮);
    EXPECT_EQ(nameOf(信息标签), Utf8(c.prompt));
    EXPECT_EQ(eventsFrom(信息标签, QAccessible::NameChanged), 1);
    EXPECT_EQ(announcements(), 1);
    ASSERT_NE(notice(), nullptr);
    EXPECT_EQ(notice()->text(QAccessible::Name), Utf8(c.prompt));
    EXPECT_EQ(notice()->parent()->object(), window());
    EXPECT_FALSE(notice()->state().invisible);
  }
  // The same prompt once more is announced once more, but its name did not change.
  SeenEvents().clear();
  click(查询按钮);
  EXPECT_EQ(announcements(), 1);
  EXPECT_EQ(eventsFrom(信息标签, QAccessible::NameChanged), 0);
  EXPECT_EQ(notice()->text(QAccessible::Name), Utf8("提示：请输入到站名称！"));
  // The window has one notice, however often it spoke.
  QAccessibleInterface* top = QAccessible::queryAccessibleInterface(window());
  EXPECT_EQ(top->childCount(), 4);
  EXPECT_EQ(top->indexOfChild(notice()), 3);
}

TEST_F(AccessibilityTest, TheSeveralDaysLineIsAnnouncedToo) {
  showPage(5);
  SeenEvents().clear();
  click(查询这几天按钮);  // no answer shown yet: the line says what to do first
  EXPECT_EQ(nameOf(多日进度标签), Utf8("提示：请先在余票查询页查询。"));
  EXPECT_EQ(announcements(), 1);
  ASSERT_NE(notice(), nullptr);
  EXPECT_EQ(notice()->text(QAccessible::Name), Utf8("提示：请先在余票查询页查询。"));
}

TEST_F(AccessibilityTest, TheWatchesNewsIsAnnouncedToo) {
  EXPECT_EQ(notice(), nullptr);
  SeenEvents().clear();
  NotifyUser(kMainWindow, "有票：T1 北京→上海 5月17日"_gbk, "硬卧 2"_gbk, "quenlor"_gbk);
  EXPECT_EQ(announcements(), 1);
  ASSERT_NE(notice(), nullptr);
  EXPECT_EQ(notice()->text(QAccessible::Name), Utf8("有票：T1 北京→上海 5月17日 硬卧 2"));
}

TEST_F(AccessibilityTest, WhatDescribesTheBoxesAndTheHeadersIsTheirTip) {
  for (UnitId box : {月组合框, 日组合框, 发站组合框, 到站组合框}) {
    const QString tip = DisplayFromGbk(ControlToolTip(kMainWindow, box));
    SCOPED_TRACE(tip.toStdString());
    EXPECT_FALSE(tip.isEmpty());
    EXPECT_EQ(of(box)->text(QAccessible::Description), tip);
  }
  // The edit field of a station box, which has the focus while one types, too.
  EXPECT_EQ(of(发站组合框)->child(1)->text(QAccessible::Description),
            DisplayFromGbk(ControlToolTip(kMainWindow, 发站组合框)));
  struct Case {
    int column;
    const char* description;  // UTF-8; "" where the title says it all
  };
  const Case cases[] = {{0, "序号"}, {1, ""}, {4, "发车时间"}, {7, "硬座余票"}, {14, "无座余票"}};
  std::vector<QAccessibleInterface*> headers;
  for (int i = 0; i < of(列表框)->childCount(); ++i) {
    QAccessibleInterface* child = of(列表框)->child(i);
    if (child != nullptr && child->role() == QAccessible::ColumnHeader) headers.push_back(child);
  }
  ASSERT_EQ(headers.size(), 15u);
  auto* view = widgetAs<QTableView>(列表框);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    EXPECT_EQ(headers[static_cast<std::size_t>(c.column)]->text(QAccessible::Description),
              Utf8(c.description));
    // The tip the header shows under the pointer says the same.
    EXPECT_EQ(view->model()->headerData(c.column, Qt::Horizontal, Qt::ToolTipRole).toString(),
              Utf8(c.description));
  }
}

TEST_F(AccessibilityTest, TheTreeHoldsOnlyWhatAListenerCanReach) {
  // The browser's web view, made after the first paint, brings a window of its own
  // drawing scene, which has no widget: the application's children are its widget windows.
  ASSERT_TRUE(waitUntil([&] { return widget(浏览器)->findChild<QWidget*>() != nullptr; }));
  QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
  ASSERT_NE(application, nullptr);
  EXPECT_EQ(application->role(), QAccessible::Application);
  bool sceneWindow = false;
  for (QWindow* top : QGuiApplication::topLevelWindows()) {
    sceneWindow = sceneWindow || !top->inherits("QWidgetWindow");
  }
  EXPECT_TRUE(sceneWindow) << "the web view made no window of its own: nothing left out here";
  std::vector<QObject*> children;
  for (int i = 0; i < application->childCount(); ++i) {
    QAccessibleInterface* child = application->child(i);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(application->indexOfChild(child), i);
    EXPECT_TRUE(child->object()->isWidgetType()) << child->text(QAccessible::Name).toStdString();
    children.push_back(child->object());
  }
  EXPECT_EQ(children, std::vector<QObject*>{window()});

  // What takes the focus in the weather pane, the web view's drawing widget, is a pane
  // named as the browser is (a nameless filler before).
  QWidget* focusTaker = widget(浏览器);
  while (focusTaker->focusProxy() != nullptr) focusTaker = focusTaker->focusProxy();
  ASSERT_NE(focusTaker, widget(浏览器));
  QAccessibleInterface* pane = QAccessible::queryAccessibleInterface(focusTaker);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->role(), QAccessible::Pane);
  EXPECT_EQ(pane->text(QAccessible::Name), Utf8("天气"));
  // It stands where a reader looks for it, the holder's child, the page inside it.
  ASSERT_EQ(of(浏览器)->childCount(), 1);
  EXPECT_EQ(of(浏览器)->child(0)->object(), focusTaker);
  EXPECT_EQ(pane->parent()->object(), widget(浏览器));
  EXPECT_EQ(of(浏览器)->indexOfChild(pane), 0);

  // The home-page link, hidden for the whole run, is not among the page's children.
  QAccessibleInterface* page = of(月组合框)->parent();
  EXPECT_EQ(page->indexOfChild(of(超级链接框1)), -1);
  for (int i = 0; i < page->childCount(); ++i) {
    EXPECT_NE(page->child(i)->object(), widget(超级链接框1));
  }

  // The tab strip goes by the title of the page shown.
  QAccessibleInterface* strip = nullptr;
  for (int i = 0; i < of(主选择夹)->childCount(); ++i) {
    if (of(主选择夹)->child(i)->role() == QAccessible::PageTabList) strip = of(主选择夹)->child(i);
  }
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->text(QAccessible::Name), Utf8("余票查询"));
  SeenEvents().clear();
  showPage(3);
  EXPECT_EQ(strip->text(QAccessible::Name), Utf8("关于"));
  int renamed = 0;
  for (const SeenEvent& seen : SeenEvents()) {
    renamed += seen.type == QAccessible::NameChanged && seen.object == strip->object() ? 1 : 0;
  }
  EXPECT_EQ(renamed, 1);
}

TEST_F(AccessibilityTest, TheBannerScrollsWithoutASound) {
  RuntimeControlTimer(kMainWindow, 时钟1)->stop();
  const QString name = nameOf(跑马灯标签);
  for (int i = 0; i < 200; ++i) OnClockTick();  // past its restart at the right edge
  EXPECT_EQ(nameOf(跑马灯标签), name);
  EXPECT_EQ(eventsFrom(跑马灯标签, QAccessible::NameChanged), 0);
  EXPECT_EQ(announcements(), 0);
  EXPECT_EQ(eventsOf(QAccessible::TextUpdated), 0);
}

// The window against a loopback server that answers every ticket query with the example
// reply.
class AccessibleQueryTest : public AccessibilityTest {
 protected:
  // The server is started in the constructor, so its address is known when SetUp needs it.
  AccessibleQueryTest()
      : server_([](const RecordedRequest& request) {
          // Weather requests reach this same server, so the request line decides: those without
          // the ticket query's path get an empty but well-formed answer.
          if (request.requestLine.find("iframeLeftTicketByStation") == std::string::npos) {
            return RecordingServer::Response(200, "<complete></complete>");
          }
          return RecordingServer::Response(200, ExampleTicketReply().reply);
        }) {}
  void SetUp() override {
    // Both hosts are set before the base SetUp creates the window, so that requests made from then
    // on go to the loopback server. The last argument replaces a value already in the environment.
    setenv("QUENLOR_TICKET_HOST", server_.hostPort().c_str(), 1);
    setenv("QUENLOR_WEATHER_HOST", server_.hostPort().c_str(), 1);
    AccessibilityTest::SetUp();
  }
  // As a member it lives until the fixture is destroyed, which gtest does after TearDown, so it
  // still answers while the window is taken down.
  RecordingServer server_;
};

TEST_F(AccessibleQueryTest, AQueryRewritesTheLabelsAnnouncesTheSummaryAndFillsTheTable) {
  pickItem(月组合框, 1);
  typeInto(发站组合框, Utf8("北京"));
  typeInto(到站组合框, Utf8("上海"));
  QAccessibleTableInterface* table = of(列表框)->tableInterface();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rowCount(), 0);
  EXPECT_EQ(table->columnCount(), 15);
  EXPECT_EQ(nameOf(更新时间标签), DisplayFromGbk(ControlCaption(kMainWindow, 更新时间标签)));

  SetControlCaption(kMainWindow, 信息标签, "(waiting)");
  const QString marker = QStringLiteral("(waiting)");
  SeenEvents().clear();
  const std::vector<std::vector<Text>>& rows = ExampleTicketReply().rows;
  const int rowCount = static_cast<int>(rows.size());
  click(查询按钮);
  EXPECT_TRUE(
      waitUntil([&] { return nameOf(信息标签) != marker && table->rowCount() == rowCount; }));
  // The summary (cut to the label's width when longer) as the label shows it.
  EXPECT_EQ(nameOf(信息标签), DisplayFromGbk(ControlCaption(kMainWindow, 信息标签)));
  EXPECT_TRUE(nameOf(信息标签).startsWith(Utf8("日期："))) << nameOf(信息标签).toStdString();
  ASSERT_EQ(table->rowCount(), rowCount);
  EXPECT_EQ(nameOf(更新时间标签), QStringLiteral("15:00"));
  EXPECT_EQ(eventsFrom(更新时间标签, QAccessible::NameChanged), 1);
  // Announced twice: the line that says the query is under way, then the summary; the
  // update time changes silently.
  EXPECT_EQ(announcements(), 2);
  EXPECT_EQ(notice()->text(QAccessible::Name), nameOf(信息标签));

  // The header cells come first among the table's children, then the cells row by row.
  std::vector<QString> headers;
  for (int i = 0; i < of(列表框)->childCount(); ++i) {
    QAccessibleInterface* child = of(列表框)->child(i);
    if (child != nullptr && child->role() == QAccessible::ColumnHeader) {
      headers.push_back(child->text(QAccessible::Name));
    }
  }
  const char* titles[] = {"ID",   "车次", "发站", "到站",   "发时",   "到时",     "历时", "硬座",
                          "软座", "硬卧", "软卧", "一等座", "二等座", "高级软卧", "无座"};
  ASSERT_EQ(headers.size(), std::size(titles));
  for (std::size_t column = 0; column < headers.size(); ++column) {
    EXPECT_EQ(headers[column], Utf8(titles[column])) << "column " << column;
  }
  for (int column = 0; column < 15; ++column) {
    SCOPED_TRACE(column);
    QAccessibleInterface* cell = table->cellAt(1, column);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->role(), QAccessible::Cell);
    EXPECT_EQ(cell->text(QAccessible::Name), QStringFromGbk(rows[1][column]));
    QAccessibleTableCellInterface* place = cell->tableCellInterface();
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->rowIndex(), 1);
    EXPECT_EQ(place->columnIndex(), column);
    EXPECT_EQ(table->columnDescription(column), Utf8(titles[column]));
  }

  // The row the user clicks is the selected row.
  EXPECT_EQ(table->selectedRowCount(), 0);
  auto* view = widgetAs<QTableView>(列表框);
  const QRect second = view->visualRect(view->model()->index(1, 3));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
  EXPECT_EQ(table->selectedRows(), QList<int>{1});
  EXPECT_TRUE(table->isRowSelected(1));
  EXPECT_TRUE(table->cellAt(1, 0)->state().selected);
  EXPECT_FALSE(table->cellAt(0, 0)->state().selected);
}

// What a screen reader reads of the window over the accessibility bus: the tree printed
// by the reader (tests/support/atspi_reader.cpp), one object a line.
struct BusNode {
  // The level in the tree, from two leading spaces a level in the printed line.
  int depth = 0;
  QString role, name;
  QStringList states;
  QString table;  // "<rows>x<columns>" for a table
};

// Turns the printed lines into nodes in the same order. That order is parent before children, so
// depth alone is enough to find a node's descendants later.
std::vector<BusNode> ParseTree(const QString& printed) {
  std::vector<BusNode> nodes;
  for (const QString& line : printed.split('\n', Qt::SkipEmptyParts)) {
    BusNode node;
    while (node.depth * 2 < line.size() && line[node.depth * 2] == ' ') ++node.depth;
    // The loop above has counted pairs of spaces, so a line indented by four has depth 2 and its
    // fields start at character 4. Tabs part the role, name, states and table size.
    const QStringList fields = line.mid(node.depth * 2).split('\t');
    // value() gives an empty string for a field that is not there, so a line without a table size
    // needs no special case.
    node.role = fields.value(0);
    node.name = fields.value(1);
    // A line break inside a name is printed as a backslash and an n to keep one object on one
    // line; here it becomes a line break again.
    node.name.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    node.states = fields.value(2).split(',', Qt::SkipEmptyParts);
    node.table = fields.value(3);
    nodes.push_back(node);
  }
  return nodes;
}

TEST_F(AccessibilityTest, AScreenReaderReadsTheWindowOverTheBus) {
  QAccessible::installUpdateHandler(nullptr);  // events go to the bridge again
  QProcess reader;
  reader.start(QStringLiteral(QUENLOR_ATSPI_READER), {QCoreApplication::applicationName()});
  // The reader asks, and this process answers from its event loop.
  ASSERT_TRUE(
      waitUntil([&] { return reader.state() == QProcess::NotRunning; }, std::chrono::seconds(30)));
  ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
  const std::vector<BusNode> tree = ParseTree(QString::fromUtf8(reader.readAllStandardOutput()));
  ASSERT_FALSE(tree.empty());

  // Every control that a listener meets, by role and name.
  struct Case {
    const char* role;
    const char* name;  // UTF-8
    const char* state;
  };
  const Case cases[] = {
      {"frame", "Quenlor", "showing"},
      {"combo box", "月", "focusable"},
      {"combo box", "日", "focusable"},
      {"combo box", "发站", "editable"},
      {"combo box", "到站", "editable"},
      {"combo box", "车次", "focusable"},
      {"table", "余票列表", "focusable"},
      {"panel", "天气", "focusable"},
      {"push button", "查询", "focusable"},
      {"check box", "临客", "checked"},
      {"radio button", "全部", "checked"},
      {"label", "※查询日期根据各地车站可提前买票时间做选择。", "showing"},
      {"label", "※以下信息默认按列车发时排序。", "showing"},
      {"page tab", "余票查询", "showing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto found = std::find_if(tree.begin(), tree.end(), [&](const BusNode& node) {
      return node.role == Utf8(c.role) && node.name == Utf8(c.name);
    });
    ASSERT_NE(found, tree.end());
    EXPECT_TRUE(found->states.contains(Utf8(c.state))) << found->states.join(',').toStdString();
    if (found->role == QStringLiteral("table")) {
      EXPECT_EQ(found->table, QStringLiteral("0x15"));
    }
  }

  // The shown controls of the first page, in the order a listener meets them.
  const auto page = std::find_if(tree.begin(), tree.end(), [](const BusNode& node) {
    return node.name == Utf8("余票查询") && node.role == QStringLiteral("property page");
  });
  ASSERT_NE(page, tree.end());
  std::vector<QString> shown;
  for (auto at = page + 1; at != tree.end() && at->depth > page->depth; ++at) {
    if (at->depth == page->depth + 1 && at->states.contains(QStringLiteral("showing"))) {
      shown.push_back(at->name);
    }
  }
  ASSERT_GE(shown.size(), 4u);
  EXPECT_EQ(shown[0], DisplayFromGbk(ControlCaption(kMainWindow, 透明标签1)));
  EXPECT_EQ(shown[1], Utf8("月"));
  EXPECT_EQ(shown[2], Utf8("日"));
  EXPECT_EQ(shown.back(), Utf8("余票列表"));

  // Nothing a listener cannot reach: one frame, the window's (none of the browser's own
  // making), no hidden link; the disclaimer by its name.
  std::vector<QString> frames;
  for (const BusNode& node : tree) {
    if (node.depth == 1) frames.push_back(node.role + ' ' + node.name);
    EXPECT_NE(node.name, DisplayFromGbk(ControlCaption(kMainWindow, 超级链接框1)));
  }
  EXPECT_EQ(frames, std::vector<QString>{QStringLiteral("frame Quenlor")});
  EXPECT_NE(std::find_if(tree.begin(), tree.end(),
                         [](const BusNode& node) {
                           return node.role == QStringLiteral("text") &&
                                  node.name == Utf8("免责声明");
                         }),
            tree.end());
}

// A listener outside the program, over the bus, hears the notice show once for every write
// of the information line, a repeated one too, and for nothing else.
TEST_F(AccessibilityTest, AListenerOverTheBusHearsEveryWriteOnce) {
  QAccessible::installUpdateHandler(nullptr);  // events go to the bridge again
  QProcess listener;
  listener.start(QStringLiteral(QUENLOR_ATSPI_READER), {QStringLiteral("--showing")});
  QStringList heard;
  const auto listen = [&] {
    while (listener.canReadLine()) {
      heard << QString::fromUtf8(listener.readLine()).trimmed();
    }
  };
  ASSERT_TRUE(waitUntil(
      [&] {
        listen();
        return heard.contains(QStringLiteral("listening"));
      },
      std::chrono::seconds(30)))
      << listener.readAllStandardError().toStdString();
  const auto notice = [](const QString& text) { return QStringLiteral("notification\t") + text; };
  // The bridge learns of the new listener from the registry in its own time: a first line
  // is written until the listener hears it.
  ASSERT_TRUE(waitUntil(
      [&] {
        SetControlCaption(kMainWindow, 信息标签, "(ready)");
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        listen();
        return heard.contains(notice(QStringLiteral("(ready)")));
      },
      std::chrono::seconds(30)));
  // Late echoes of the first line come before the writes: a line apart marks their end.
  SetControlCaption(kMainWindow, 信息标签, "(start)");
  ASSERT_TRUE(waitUntil(
      [&] {
        listen();
        return heard.contains(notice(QStringLiteral("(start)")));
      },
      std::chrono::seconds(30)));
  // Each write is heard before the next is made (a listener asks for the name when it hears
  // the notice show, by which time a later write would have renamed it), the last one
  // marking the end of what the writes before it raised.
  const int from = static_cast<int>(heard.size());
  const Text writes[] = {"提示：请输入发站名称！"_gbk, "提示：请输入发站名称！"_gbk,
                         "查询失败：无法连接余票查询服务。"_gbk, "(end)"};
  QWidget* focused = QApplication::focusWidget();
  for (const Text& write : writes) {
    const int before = static_cast<int>(heard.size());
    SetControlCaption(kMainWindow, 信息标签, write);
    EXPECT_TRUE(waitUntil(
        [&] {
          listen();
          return heard.size() > before;
        },
        std::chrono::seconds(30)));
  }
  // Said wherever the focus is, which stays where it was.
  EXPECT_EQ(QApplication::focusWidget(), focused);
  listener.kill();
  listener.waitForFinished();
  QStringList expected;
  for (const Text& write : writes) expected << notice(DisplayFromGbk(write));
  EXPECT_EQ(heard.mid(from), expected) << heard.join('|').toStdString();
}

}  // namespace
