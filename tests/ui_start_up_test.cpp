// The window as it opens: today's date in the date boxes, the layout's initial states,
// the first weather page and its colour scheme (what each page of the tabs shows is one
// of the cases every runtime shares, support/window_cases.h).
#include <gtest/gtest.h>

#include <unistd.h>
#include <QApplication>
#include <QComboBox>
#include <QLoggingCategory>
#include <QPalette>
#include <string>

#include "app/program.h"
#include "settings/program_settings.h"
#include "support/main_window_fixture.h"
#include "window/layout.h"
#include "window/weather_page.h"

namespace {

struct StartDate {
  const char* name;
  LocalDate today;
  int month;     // the month selected at start
  int day;       // the day selected at start
  int dayItems;  // the items of the day box
};

class StartUpDateTest : public MainWindowTest, public testing::WithParamInterface<StartDate> {
 protected:
  LocalDate Today() override { return GetParam().today; }
};

TEST_P(StartUpDateTest, SelectsTodayClampedToTheMonthsDays) {
  const StartDate& c = GetParam();
  EXPECT_EQ(ComboEditText(kMainWindow, 月组合框), std::to_string(c.month));
  EXPECT_EQ(ComboEditText(kMainWindow, 日组合框), std::to_string(c.day));
  EXPECT_EQ(ComboItemCount(kMainWindow, 日组合框), c.dayItems);
  EXPECT_EQ(ComboItemText(kMainWindow, 日组合框, c.dayItems - 1), std::to_string(c.dayItems));
}

INSTANTIATE_TEST_SUITE_P(Dates, StartUpDateTest,
                         testing::Values(StartDate{"LastOfJanuary", {2011, 1, 31}, 1, 31, 31},
                                         StartDate{"LeapDay", {2012, 2, 29}, 2, 28, 28},
                                         StartDate{"LastOfMarch", {2011, 3, 31}, 3, 31, 31},
                                         StartDate{"LastOfApril", {2011, 4, 30}, 4, 30, 30},
                                         StartDate{"FirstOfDecember", {2011, 12, 1}, 12, 1, 31}),
                         [](const testing::TestParamInfo<StartDate>& info) {
                           return std::string(info.param.name);
                         });

using StartUpTest = MainWindowTest;

// Nothing has been asked yet, so nothing is answered: no summary line and no update time.
TEST_F(StartUpTest, NoResultIsShownBeforeTheFirstQuery) {
  EXPECT_EQ(ControlCaption(kMainWindow, 信息标签), "");
  EXPECT_EQ(ControlCaption(kMainWindow, 更新时间标签), "--:--");
  EXPECT_EQ(ListViewRowCount(kMainWindow, 列表框), 0);
}

// The legend shows the year of the travel date: the next day with the chosen month and day,
// on or after today.
struct TravelYearCase {
  const char* name;
  LocalDate today;
  int month, day;  // picked after the start
  int year;        // the year shown then
};

class TravelYearTest : public MainWindowTest, public testing::WithParamInterface<TravelYearCase> {
 protected:
  LocalDate Today() override { return GetParam().today; }
};

TEST_P(TravelYearTest, LegendShowsTheYearOfTheTravelDate) {
  const TravelYearCase& c = GetParam();
  auto legendYear = [] {
    const Text legend = ControlCaption(kMainWindow, 透明标签1);
    const Text head = "日期："_gbk;
    return legend.rfind(head, 0) == 0 ? legend.substr(head.size(), 4) : Text("<none>");
  };
  EXPECT_EQ(legendYear(), std::to_string(c.today.year)) << "on the day itself";
  pickItem(月组合框, c.month - 1);
  pickItem(日组合框, c.day - 1);
  EXPECT_EQ(legendYear(), std::to_string(c.year)) << "picked " << c.month << "-" << c.day;
  EXPECT_EQ(ControlCaption(kMainWindow, 透明标签1), FormLegend(c.year));
}

INSTANTIATE_TEST_SUITE_P(
    NewYear, TravelYearTest,
    testing::Values(TravelYearCase{"JanuaryPickedInDecember", {2026, 12, 21}, 1, 5, 2027},
                    TravelYearCase{"LaterInDecember", {2026, 12, 21}, 12, 31, 2026},
                    TravelYearCase{"EarlierInDecember", {2026, 12, 21}, 12, 20, 2027},
                    TravelYearCase{"DecemberPickedOnNewYearsDay", {2027, 1, 1}, 12, 31, 2027},
                    TravelYearCase{"NewYearsDayPickedOnIt", {2027, 1, 1}, 1, 1, 2027}),
    [](const testing::TestParamInfo<TravelYearCase>& info) {
      return std::string(info.param.name);
    });

TEST_F(StartUpTest, TheFirstPageShownIsTheFixedWeatherPage) {
  ASSERT_EQ(navigations.size(), 1u);
  EXPECT_EQ(navigations[0], "http://" + WeatherMobileHost() + "/m/pn12/weather.htm");
  EXPECT_EQ(BrowserAddress(kMainWindow, 浏览器), navigations[0]);
}

TEST_F(StartUpTest, TypedArrivalGoesOutPercentEncoded) {
  // No Latin letters: typing them would ask the ticketing service for suggestions.
  typeInto(到站组合框, QStringLiteral("上海 &=#"));
  ASSERT_EQ(ComboEditText(kMainWindow, 到站组合框), "上海 &=#"_gbk);
  ShowWeatherPage();
  ASSERT_EQ(navigations.size(), 2u);
  EXPECT_EQ(navigations[1],
            "http://" + WeatherHost() + "/weather/get.asp?city=%C9%CF%BA%A3%20%26%3D%23");
}

TEST(WeatherPageAddressTest, EncodesEveryByteButLettersAndDigits) {
  struct Case {
    Text arrival;
    Text query;  // what follows "city="
  };
  const Case cases[] = {
      {"北京"_gbk, "%B1%B1%BE%A9"}, {"Abc09xyZ", "Abc09xyZ"},
      {"a/b?c#d", "a%2Fb%3Fc%23d"}, {"x\r\nHost: y", "x%0D%0AHost%3A%20y"},
      {"100%", "100%25"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WeatherPageAddress(c.arrival),
              "http://" + WeatherHost() + "/weather/get.asp?city=" + c.query);
  }
  EXPECT_EQ(WeatherPageAddress(""), "http://" + WeatherMobileHost() + "/m/pn12/weather.htm");
}

TEST_F(StartUpTest, OpensWithTheLayoutsStates) {
  for (UnitId box :
       {全部选择框, 特快选择框, 直特选择框, 动车选择框, 快速选择框, 普快选择框, 临客选择框}) {
    EXPECT_TRUE(IsChecked(kMainWindow, box)) << std::hex << box;
  }
  EXPECT_TRUE(IsChecked(kMainWindow, 全部单选框));
  for (UnitId radio : {始发单选框, 终到单选框, 始终单选框, 过路单选框}) {
    EXPECT_FALSE(IsChecked(kMainWindow, radio)) << std::hex << radio;
  }
  for (UnitId station : {发站组合框, 到站组合框}) {
    EXPECT_TRUE(widgetAs<QComboBox>(station)->isEditable());
    EXPECT_EQ(ComboEditText(kMainWindow, station), "");
    EXPECT_EQ(ComboItemCount(kMainWindow, station), 0);
  }
  EXPECT_EQ(ComboItemCount(kMainWindow, 车次组合框), 0);
  EXPECT_EQ(ComboSelection(kMainWindow, 车次组合框), -1);
  EXPECT_EQ(ComboItemCount(kMainWindow, 月组合框), 12);
  EXPECT_EQ(ListViewRowCount(kMainWindow, 列表框), 0);
  EXPECT_EQ(TimerInterval(kMainWindow, 时钟1), 200);
  EXPECT_FALSE(ControlVisible(kMainWindow, 超级链接框1));
  EXPECT_FALSE(widget(超级链接框1)->isVisible());
}

TEST_F(StartUpTest, TheWholeInterfaceTakesTheOliveGreenScheme) {
  const QColor face = QApplication::palette().color(QPalette::Window);
  EXPECT_GT(face.green(), face.blue()) << "not a green-toned face";
  EXPECT_EQ(window()->palette().color(QPalette::Window), face);
  // A window made later takes the scheme too.
  QWidget later;
  EXPECT_EQ(later.palette().color(QPalette::Window), face);
}

TEST(WebEngineSandboxTest, IsSwitchedOffForRootOnly) {
  // The runtime has started (the test entry does it) in a process of root or not.
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root: checks that a process of the superuser starts the browser "
                    "engine without its sandbox; this one is not root";
  }
  EXPECT_EQ(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), "1");
}

// The runtime was started as the program starts it: without kBrowserMessagesVariable the
// browser engine's messages are held back, the toolkit's warnings are not.
TEST(BrowserMessagesTest, AreHeldBackUnlessAskedFor) {
  if (!qEnvironmentVariableIsEmpty(kBrowserMessagesVariable)) {
    GTEST_SKIP() << kBrowserMessagesVariable << " is set: the engine's messages were asked for";
  }
  struct Case {
    const char* category;  // null for the default category
    QtMsgType type;
    bool shown;
  };
  const Case cases[] = {
      {"qt.webenginecontext", QtInfoMsg, false},  // the report at start
      {"qt.webengine.compositor", QtWarningMsg, false},
      {"js", QtInfoMsg, false},  // what the pages write to their console
      {"js", QtWarningMsg, false},
      {"js", QtCriticalMsg, false},
      {nullptr, QtInfoMsg, false},  // the note that the sandbox is off
      {nullptr, QtWarningMsg, true},
      {nullptr, QtCriticalMsg, true},
      {"qt.qpa.xcb", QtWarningMsg, true},
      {"qt.widgets", QtCriticalMsg, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.category ? c.category : "default") + " " + std::to_string(c.type));
    if (c.category == nullptr) {
      EXPECT_EQ(QLoggingCategory::defaultCategory()->isEnabled(c.type), c.shown);
    } else {
      const QLoggingCategory category(c.category);
      EXPECT_EQ(category.isEnabled(c.type), c.shown);
    }
  }
  // The engine's own logging stops short of fatal errors.
  EXPECT_TRUE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").startsWith("--log-level=3"));
}

}  // namespace
