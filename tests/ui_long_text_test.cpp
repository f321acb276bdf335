// Texts of megabytes from the ticket service through the real window: the update time, a
// cell of a row, a station name in a row, in the suggestions and in the train list. Each
// is kept to its first 64 bytes where it enters, the cut is told once on standard error,
// and the labels lay out no more than they show. (How long the window is held up and how
// much memory it takes are measured by bench/long_text_bench.cpp.)
#include <gtest/gtest.h>

#include <QComboBox>
#include <QResizeEvent>
#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gui_runtime.h"
#include "platform/qt/qstring_text.h"
#include "platform/qt/transparent_label.h"
#include "support/main_window_fixture.h"
#include "support/recording_server.h"
#include "window/controls.h"

namespace {

const char kTicketPath[] = "/TrainQuery/iframeLeftTicketByStation.jsp";

std::string Repeated(const std::string& text, std::size_t times) {
  std::string whole;
  whole.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) whole += text;
  return whole;
}

// A ticket page (UTF-8) with `updateTime` and one row of 18 fields.
std::string TicketPage(const std::string& updateTime, const std::string& train,
                       const std::string& departure, const std::string& hardSeat) {
  return "<html><span>本次信息更新时间为" + updateTime +
         "\"</span><script>\nparent.mygrid.addRow(\"1,0," + train + "^x," + departure +
         ",上海,17:00,09:00,16:00," + hardSeat + ",--,5,--,--,--,--,--,x,y\");\n</script>";
}

std::string OptionReply(const std::vector<std::string>& items) {
  std::string reply = "<complete>";
  for (const std::string& item : items) reply += "<option value=\"v\">" + item + "</option>";
  return reply + "</complete>";
}

// The program's own lines among what went to standard error (the toolkit writes its own).
std::vector<std::string> ProgramLines(const std::string& written) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < written.size();) {
    const std::size_t end = std::min(written.find('\n', at), written.size());
    const std::string line = written.substr(at, end - at);
    if (line.rfind("quenlor:", 0) == 0) lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

class LongTextTest : public MainWindowTest {
 protected:
  LongTextTest()
      : server_([this](const RecordedRequest& request) {
          std::lock_guard<std::mutex> lock(mutex_);
          const bool ticket = request.requestLine.find(kTicketPath) != std::string::npos;
          return RecordingServer::Response(200, ticket ? ticketBody_ : optionBody_);
        }) {}

  void SetUp() override {
    setenv("QUENLOR_TICKET_HOST", server_.hostPort().c_str(), 1);
    setenv("QUENLOR_WEATHER_HOST", server_.hostPort().c_str(), 1);
    MainWindowTest::SetUp();
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    unsetenv("QUENLOR_TICKET_HOST");
    unsetenv("QUENLOR_WEATHER_HOST");
  }

  void answer(const std::string& ticket, const std::string& options) {
    std::lock_guard<std::mutex> lock(mutex_);
    ticketBody_ = ticket;
    optionBody_ = options;
  }

  // A query as the user runs it: both stations set, 查询按钮 clicked, the summary awaited.
  void runQuery() {
    SetComboEditText(kMainWindow, 发站组合框, "北京"_gbk);
    SetComboEditText(kMainWindow, 到站组合框, "上海"_gbk);
    const Text marker = "(waiting)";
    SetControlCaption(kMainWindow, 信息标签, marker);
    click(查询按钮);
    ASSERT_TRUE(waitUntil([&] { return ControlCaption(kMainWindow, 信息标签) != marker; }));
  }

  // Letters typed into 发站组合框 until its suggestions have come.
  void suggest() {
    SetComboEditText(kMainWindow, 发站组合框, Text());
    ComboRemoveAllItems(kMainWindow, 发站组合框);
    typeInto(发站组合框, QStringLiteral("bj"));
    ASSERT_TRUE(waitUntil([&] { return ComboItemCount(kMainWindow, 发站组合框) > 0; }));
  }

  // The train list opened until its entries have come.
  void openTrainList() {
    ComboRemoveAllItems(kMainWindow, 车次组合框);
    openDropDown(车次组合框);
    ASSERT_TRUE(waitUntil([&] { return ComboItemCount(kMainWindow, 车次组合框) > 0; }));
    key(Qt::Key_Escape);
  }

  std::vector<Text> items(UnitId box) const {
    std::vector<Text> texts;
    for (int i = 0; i < ComboItemCount(kMainWindow, box); ++i)
      texts.push_back(ComboItemText(kMainWindow, box, i));
    return texts;
  }

  // The window laid out and drawn again, as a page change and a resize do.
  void redraw() {
    showPage(2);
    showPage(1);
    window()->resize(window()->size() + QSize(40, 20));
    window()->repaint();
    window()->resize(window()->size() - QSize(40, 20));
    window()->repaint();
  }

 private:
  std::mutex mutex_;
  std::string ticketBody_;
  std::string optionBody_ = "<complete></complete>";
  RecordingServer server_;
};

TEST_F(LongTextTest, EachLongTextIsKeptTo64BytesAndToldOnce) {
  const std::string digits(16 << 20, '9');
  const std::string station = Repeated("长", 2 << 20);  // 4 MiB in GBK
  const std::string count(4 << 20, '7');
  const std::string normal = TicketPage("12:00", "T1", "北京", "8");
  struct Case {
    const char* name;
    std::string ticket, options;
    std::function<void()> run;
    const char* told;  // the start of the one line on standard error
    std::function<void()> check;
  };
  const auto query = [this] { runQuery(); };
  const auto suggestions = [this] { suggest(); };
  const auto trainList = [this] { openTrainList(); };
  const auto row = [](int number) {
    std::vector<Text> cells;
    for (int column = 0; column < 15; ++column)
      cells.push_back(ListViewCell(kMainWindow, 列表框, number, column));
    return cells;
  };
  const Case cases[] = {
      {"a 16 MiB update time", TicketPage(digits, "T1", "北京", "8"), "", query,
       "quenlor: the service sent an update time of 16777216 bytes; only its first 64 are kept",
       [&] {
         EXPECT_EQ(ControlCaption(kMainWindow, 更新时间标签), Text(64, '9'));
         EXPECT_EQ(ListViewCell(kMainWindow, 列表框, 0, 1), "T1");
       }},
      {"a 4 MiB count", TicketPage("12:00", "T1", "北京", count), "", query,
       "quenlor: the service sent a cell of a row of 4194304 bytes; only its first 64 are kept",
       [&] {
         EXPECT_EQ(ControlCaption(kMainWindow, 更新时间标签), "12:00");
         EXPECT_EQ(row(0)[7], Text(64, '7'));
       }},
      {"a 4 MiB station name in a row", TicketPage("12:00", "T1", station, "8"), "", query,
       nullptr,  // the kind was told by the count before it
       [&] { EXPECT_EQ(row(0)[2], GbkFromUtf8(Repeated("长", 32))); }},
      {"a 4 MiB station name in the suggestions", normal, OptionReply({station, "北京西"}),
       suggestions,
       "quenlor: the service sent an item of a list of 4194304 bytes; only its first 64 are kept",
       [&] {
         EXPECT_EQ(items(发站组合框),
                   (std::vector<Text>{GbkFromUtf8(Repeated("长", 32)), "北京西"_gbk}));
       }},
      {"a 4 MiB station name in the train list", normal,
       OptionReply({"T1（" + station + "→上海）"}), trainList, nullptr,
       [&] {
         // The service's entry, after the list's own first entry.
         const std::vector<Text> entries = items(车次组合框);
         ASSERT_FALSE(entries.empty());
         EXPECT_EQ(entries.back(), GbkFromUtf8("T1（" + Repeated("长", 30)));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answer(c.ticket, c.options);
    // The same answer twice: the cut is told the first time only.
    for (int time = 1; time <= 2; ++time) {
      SCOPED_TRACE(time);
      testing::internal::CaptureStderr();
      c.run();
      const std::vector<std::string> reported =
          ProgramLines(testing::internal::GetCapturedStderr());
      if (time == 1 && c.told != nullptr) {
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0].rfind(c.told, 0), 0u) << reported[0];
      } else {
        EXPECT_EQ(reported, std::vector<std::string>{});
      }
      c.check();
      redraw();
      c.check();
    }
  }
}

// A label lays out and keeps no more of its caption than its size shows, however long the
// caption; a taller label wraps only as many lines as it holds.
TEST_F(LongTextTest, ALabelKeepsOnlyTheLinesItShows) {
  auto* time = dynamic_cast<GuiTransparentLabel*>(widget(更新时间标签));
  auto* line = dynamic_cast<GuiTransparentLabel*>(widget(信息标签));
  auto* note = dynamic_cast<GuiTransparentLabel*>(widget(透明标签3));
  ASSERT_NE(time, nullptr);
  ASSERT_NE(line, nullptr);
  ASSERT_NE(note, nullptr);
  const Text huge(16 << 20, '8');
  struct Case {
    const char* name;
    GuiTransparentLabel* label;
    UnitId id;
    Text caption;
  };
  const Case cases[] = {
      {"one line high", time, 更新时间标签, huge},
      {"one line high, double-byte", line, 信息标签, GbkFromUtf8(Repeated("长", 8 << 20))},
      {"two lines high", note, 透明标签3, huge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetControlCaption(kMainWindow, c.id, c.caption);
    redraw();
    EXPECT_EQ(ControlCaption(kMainWindow, c.id), c.caption);  // the caption itself is whole
    const std::vector<QString> lines = c.label->shownLines();
    const int cell = 12;
    const std::size_t mostLines = static_cast<std::size_t>((c.label->height() + cell - 1) / cell);
    ASSERT_FALSE(lines.empty());
    EXPECT_LE(lines.size(), mostLines);
    // Each line holds the characters that begin inside the label's width (a wrapped one
    // those that end inside it), and no more.
    const bool wraps = c.label->height() >= 2 * cell;
    const int width = c.label->width() + (wraps ? 0 : c.caption[0] == '8' ? 5 : 11);
    const int perLine = c.caption[0] == '8' ? width / 6 : width / 12;
    for (const QString& shown : lines) EXPECT_EQ(shown.size(), perLine);
  }
}

}  // namespace
