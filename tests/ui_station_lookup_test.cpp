// Station-name suggestions, typed into the real window against a loopback server that
// records each request.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "net/http_fetch.h"
#include "support/main_window_fixture.h"
#include "support/recording_server.h"
#include "support/sample_service.h"

namespace {

const std::regex kSuggestionRequest(
    "GET /TrainQuery/autocomplete\\.do\\?method=getStationName&inputValue=([A-Za-z]*)"
    "&date=([0-9]*)&a_dhx_rSeed=([0-9]+) HTTP/1\\.1");

struct SuggestionRequest {
  std::string inputValue;
  std::string date;
  std::string seed;
};

// The fields of a suggestion request; fails the test when the request line is not one.
SuggestionRequest ParseSuggestionRequest(const RecordedRequest& request) {
  std::smatch match;
  EXPECT_TRUE(std::regex_match(request.requestLine, match, kSuggestionRequest))
      << request.requestLine;
  if (match.empty()) return {};
  return {match[1], match[2], match[3]};
}

std::int64_t NowMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::vector<Text> Gbk(const std::vector<std::string>& utf8) {
  std::vector<Text> texts;
  for (const std::string& text : utf8) texts.push_back(GbkFromUtf8(text));
  return texts;
}

// A reply naming `names` (UTF-8), one option element each.
std::string OptionReply(const std::vector<std::string>& names) {
  std::string reply = "<complete>";
  for (const std::string& name : names) reply += "<option value=\"v\">" + name + "</option>";
  return reply + "</complete>";
}

// The service side of the tests: the reply to send for each inputValue, and a way to
// hold a reply back until another request has been answered. The responder runs on the
// server's threads.
class FakeCompletion {
 public:
  void SetReply(const std::string& inputValue, const std::string& body) {
    SetRawResponse(inputValue, RecordingServer::Response(200, body));
  }
  // The exact bytes to answer with; nothing at all closes the connection unanswered.
  void SetRawResponse(const std::string& inputValue, const std::string& raw) {
    std::lock_guard lock(mutex_);
    responses_[inputValue] = raw;
  }
  // The reply to `inputValue` waits (at most a few seconds) until `other` was answered.
  void HoldUntilAnswered(const std::string& inputValue, const std::string& other) {
    std::lock_guard lock(mutex_);
    holds_[inputValue] = other;
  }
  // Every reply waits this long first.
  void SetDelay(std::chrono::milliseconds delay) { delay_ = delay; }
  // Forgets the holds and what was received and answered.
  void Reset() {
    std::lock_guard lock(mutex_);
    holds_.clear();
    received_.clear();
    answered_.clear();
  }
  bool Received(const std::string& inputValue) {
    std::lock_guard lock(mutex_);
    return received_.count(inputValue) != 0;
  }

  std::string Respond(const RecordedRequest& request) {
    std::this_thread::sleep_for(delay_.load());
    std::smatch match;
    const std::string value = std::regex_match(request.requestLine, match, kSuggestionRequest)
                                  ? std::string(match[1])
                                  : std::string();
    std::unique_lock lock(mutex_);
    received_.insert(value);
    changed_.notify_all();
    if (auto hold = holds_.find(value); hold != holds_.end()) {
      const std::string other = hold->second;
      changed_.wait_for(lock, std::chrono::seconds(5), [&] { return answered_.count(other) != 0; });
    }
    auto response = responses_.find(value);
    answered_.insert(value);
    changed_.notify_all();
    return response != responses_.end() ? response->second
                                        : RecordingServer::Response(200, "<complete></complete>");
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, std::string> responses_;
  std::map<std::string, std::string> holds_;
  std::set<std::string> received_;
  std::set<std::string> answered_;
  std::atomic<std::chrono::milliseconds> delay_{std::chrono::milliseconds(0)};
};

class StationLookupTest : public MainWindowTest {
 protected:
  void SetUp() override {
    server_ = std::make_unique<RecordingServer>(
        [this](const RecordedRequest& request) { return service.Respond(request); });
    setenv("QUENLOR_TICKET_HOST", server_->hostPort().c_str(), 1);
    MainWindowTest::SetUp();
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    unsetenv("QUENLOR_TICKET_HOST");
    server_.reset();
  }

  std::vector<RecordedRequest> requests() const { return server_->requests(); }

  std::vector<Text> items(UnitId box) const {
    std::vector<Text> texts;
    for (int i = 0; i < ComboItemCount(kMainWindow, box); ++i) {
      texts.push_back(ComboItemText(kMainWindow, box, i));
    }
    return texts;
  }

  // Puts `utf8` into the box's edit field as the program would (no event), then types
  // `keys` with real key events.
  void typeAfter(UnitId box, const std::string& utf8, const QString& keys) {
    SetComboEditText(kMainWindow, box, GbkFromUtf8(utf8));
    typeInto(box, keys);
  }

  FakeCompletion service;

 private:
  std::unique_ptr<RecordingServer> server_;
};

TEST_F(StationLookupTest, OnlyTwoOrMoreLatinLettersStartARequest) {
  struct Case {
    const char* name;
    UnitId box;
    const char* before;  // in the edit field before the key, UTF-8
    const char* key;     // typed, UTF-8
  };
  const Case cases[] = {
      {"a single letter", 发站组合框, "", "b"},
      {"letters and a digit", 发站组合框, "bj", "2"},
      {"letters with a blank between", 到站组合框, "b ", "j"},
      {"letters and a full stop", 到站组合框, "bj", "."},
      {"one Chinese character", 发站组合框, "", "北"},
      {"a letter and a Chinese character", 到站组合框, "b", "京"},
      {"letters after a Chinese character", 发站组合框, "北b", "j"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Earlier suggestions, one of which starts like the text typed: they stay, and
    // the typed text is not completed from them.
    ComboRemoveAllItems(kMainWindow, c.box);
    ComboAddItem(kMainWindow, c.box, "北京"_gbk);
    ComboAddItem(kMainWindow, c.box, "bjx");
    typeAfter(c.box, c.before, QString::fromUtf8(c.key));

    EXPECT_EQ(ComboEditText(kMainWindow, c.box), GbkFromUtf8(std::string(c.before) + c.key));
    EXPECT_EQ(items(c.box), Gbk({"北京", "bjx"}));
  }
  EXPECT_TRUE(requests().empty());
}

TEST_F(StationLookupTest, RequestCarriesUpperCaseLettersTheDateAndTheSeed) {
  struct Case {
    UnitId box;
    int month;  // selection indexes
    int day;
    const char* before;
    const char* key;
    const char* inputValue;
    const char* date;
  };
  const Case cases[] = {
      {发站组合框, 1, 0, "b", "j", "BJ", "20100201"},
      {到站组合框, 11, 24, "S", "h", "SH", "20101225"},
      {发站组合框, 8, 9, "bJ", "x", "BJX", "20100910"},
  };
  std::size_t sent = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inputValue);
    SetComboSelection(kMainWindow, 月组合框, c.month);
    SetComboSelection(kMainWindow, 日组合框, c.day);
    ComboRemoveAllItems(kMainWindow, c.box);
    ComboAddItem(kMainWindow, c.box, "旧站"_gbk);

    const std::int64_t before = NowMilliseconds();
    typeAfter(c.box, c.before, QString::fromUtf8(c.key));
    const std::int64_t after = NowMilliseconds();

    const std::vector<RecordedRequest> recorded = requests();
    ASSERT_EQ(recorded.size(), sent + 1);
    const SuggestionRequest request = ParseSuggestionRequest(recorded[sent]);
    ++sent;
    EXPECT_EQ(request.inputValue, c.inputValue);
    EXPECT_EQ(request.date, c.date);
    ASSERT_FALSE(request.seed.empty());
    EXPECT_GE(std::stoll(request.seed), before);
    EXPECT_LE(std::stoll(request.seed), after);
    EXPECT_TRUE(recorded.back().body.empty());
    // The earlier suggestions are gone, the reply had none, and the letters keep the
    // case they were typed in.
    EXPECT_TRUE(items(c.box).empty());
    EXPECT_EQ(ComboEditText(kMainWindow, c.box), Text(c.before) + c.key);
  }
}

TEST_F(StationLookupTest, ReplyFillsTheListOfTheBoxTypedInto) {
  struct Case {
    const char* name;
    std::string response;  // raw
    std::vector<std::string> items;
  };
  const auto ok = [](const std::string& body) { return RecordingServer::Response(200, body); };
  const Case cases[] = {
      {"elements back to back", ok(OptionReply({"北京", "北京西"})), {"北京", "北京西"}},
      {"white space between the elements",
       ok("<?xml version=\"1.0\"?>\n<complete>\n<option value=\"BJP\">北京</option>\n"
          "<option value=\"BXP\">北京西</option>\n</complete>\n"),
       {"北京", "北京西"}},
      {"names kept as sent", ok(OptionReply({" 北京 ", "", "A&amp;B"})), {" 北京 ", "", "A&amp;B"}},
      {"an empty body", ok(""), {}},
      {"no end marker", ok("<complete><option>北京</option>"), {}},
      {"no answer at all", "", {}},
  };
  ComboAddItem(kMainWindow, 到站组合框, "上海"_gbk);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service.SetRawResponse("BJ", c.response);
    ComboAddItem(kMainWindow, 发站组合框, "旧站"_gbk);
    typeAfter(发站组合框, "b", "j");

    EXPECT_EQ(items(发站组合框), Gbk(c.items));
    EXPECT_EQ(ComboEditText(kMainWindow, 发站组合框), "bj");
    EXPECT_EQ(items(到站组合框), Gbk({"上海"}));
    EXPECT_EQ(ComboEditText(kMainWindow, 到站组合框), "");
  }
}

TEST_F(StationLookupTest, PickingASuggestionStartsNoRequest) {
  // Names of Latin letters only would pass the letter test if picking raised the edit
  // event: the pick must leave the list and the service alone.
  service.SetReply("SH", OptionReply({"Shanghai", "Shenzhen"}));
  typeInto(到站组合框, "sh");
  ASSERT_EQ(items(到站组合框), Gbk({"Shanghai", "Shenzhen"}));

  pickItem(到站组合框, 1);
  EXPECT_EQ(ComboEditText(kMainWindow, 到站组合框), "Shenzhen");
  EXPECT_EQ(items(到站组合框), Gbk({"Shanghai", "Shenzhen"}));
  EXPECT_EQ(requests().size(), 1u);
}

// Runs `action` once from the event loop as soon as `ready` holds.
void WhenReady(QObject* owner, std::function<bool()> ready, std::function<void()> action) {
  auto* timer = new QTimer(owner);
  timer->setInterval(1);
  QObject::connect(timer, &QTimer::timeout, owner, [timer, ready, action] {
    if (!ready()) return;
    timer->stop();
    action();
  });
  timer->start();
}

TEST_F(StationLookupTest, LettersTypedWhileARequestWaitsReplaceIt) {
  for (const char* value : {"BJ", "BJX", "BJXY", "BJXYZ"}) {
    service.SetReply(value, OptionReply({std::string(value) + "-1", std::string(value) + "-2"}));
  }
  // Each request is answered only after the one started by the next key, so every key
  // after the second arrives while the earlier requests still wait.
  service.HoldUntilAnswered("BJ", "BJX");
  service.HoldUntilAnswered("BJX", "BJXY");

  QObject scope;
  WhenReady(
      &scope, [&] { return service.Received("BJ"); }, [&] { typeInto(发站组合框, "x"); });
  WhenReady(
      &scope, [&] { return service.Received("BJX"); }, [&] { typeInto(发站组合框, "y"); });
  // Returns once the outermost run, and so every run nested in it, has finished.
  typeInto(发站组合框, "bj");

  // Each key gave the waiting request up and the run asked for the box's text anew: the
  // replies for texts the box no longer holds never counted.
  EXPECT_EQ(items(发站组合框), Gbk({"BJXY-1", "BJXY-2"}));
  EXPECT_EQ(ComboEditText(kMainWindow, 发站组合框), "bjxy");
  std::vector<std::string> sent;
  for (const RecordedRequest& request : requests()) {
    sent.push_back(ParseSuggestionRequest(request).inputValue);
  }
  EXPECT_EQ(sent, (std::vector<std::string>{"BJ", "BJX", "BJXY"}));

  // The caret stayed at the end: the next key goes after the letters.
  typeInto(发站组合框, "z");
  EXPECT_EQ(ComboEditText(kMainWindow, 发站组合框), "bjxyz");
  EXPECT_EQ(items(发站组合框), Gbk({"BJXYZ-1", "BJXYZ-2"}));
}

// A letter held down in a box against a slow service: each repeat's text replaces the
// request that waits, so one request at most waits at any time, no text is asked twice,
// and the last request asks for what the box holds in the end.
TEST_F(StationLookupTest, ALetterHeldDownKeepsOneRequestWaitingForTheNewestText) {
  constexpr int kPresses = 30;
  const std::string last(kPresses, 'B');
  service.SetReply(last, OptionReply({"北京"}));
  service.SetDelay(std::chrono::milliseconds(300));
  auto* box = widgetAs<QComboBox>(发站组合框);
  box->setFocus(Qt::OtherFocusReason);
  // Each press from a timer of its own: the handler of one press may wait inside it, and
  // the next one's timer fires meanwhile, as the system's repeats come in.
  int presses = 0, mostWaiting = 0;
  bool released = false;
  QObject scope;
  std::function<void()> press = [&] {
    QWindow* target = window()->windowHandle();
    mostWaiting = std::max(mostWaiting, HttpFetchesWaiting());
    if (presses == kPresses) {
      released = true;
      qt_handleKeyEvent(target, QEvent::KeyRelease, Qt::Key_B, Qt::NoModifier, "b", false);
      return;
    }
    ++presses;
    QTimer::singleShot(20, &scope, press);
    qt_handleKeyEvent(target, QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b", presses > 1);
  };
  QTimer::singleShot(0, &scope, press);
  ASSERT_TRUE(waitUntil(
      [&] {
        return released && HttpFetchesWaiting() == 0 && ComboItemCount(kMainWindow, 发站组合框) > 0;
      },
      std::chrono::seconds(15)));
  service.SetDelay(std::chrono::milliseconds(0));
  EXPECT_EQ(ComboEditText(kMainWindow, 发站组合框), TextLower(last));
  EXPECT_EQ(items(发站组合框), Gbk({"北京"}));
  EXPECT_LE(mostWaiting, 1);
  std::vector<std::string> sent;
  for (const RecordedRequest& request : requests())
    sent.push_back(ParseSuggestionRequest(request).inputValue);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back(), last);
  EXPECT_LE(sent.size(), static_cast<std::size_t>(kPresses - 1));
  for (std::size_t i = 1; i < sent.size(); ++i)
    EXPECT_GT(sent[i].size(), sent[i - 1].size()) << "asked twice or out of order: " << sent[i];
}

TEST_F(StationLookupTest, ARunNestedForTheOtherBoxLeavesTheWaitingRunItsReply) {
  struct Case {
    UnitId outer;
    const char* outerLetters;
    UnitId nested;
    const char* nestedLetters;
  };
  const Case cases[] = {{发站组合框, "bj", 到站组合框, "sh"}, {到站组合框, "sh", 发站组合框, "bj"}};
  service.SetReply("BJ", OptionReply({"北京"}));
  service.SetReply("SH", OptionReply({"上海"}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outerLetters);
    service.Reset();
    for (const UnitId box : {发站组合框, 到站组合框}) {
      SetComboEditText(kMainWindow, box, "");
      ComboRemoveAllItems(kMainWindow, box);
    }
    const std::string outerValue = TextUpper(c.outerLetters);
    const std::string nestedValue = TextUpper(c.nestedLetters);
    service.HoldUntilAnswered(outerValue, nestedValue);
    QObject scope;
    WhenReady(
        &scope, [&] { return service.Received(outerValue); },
        [&] { typeInto(c.nested, c.nestedLetters); });
    typeInto(c.outer, c.outerLetters);

    // Each box's text is still the one its run looked up: both replies count.
    EXPECT_EQ(items(发站组合框), Gbk({"北京"}));
    EXPECT_EQ(items(到站组合框), Gbk({"上海"}));
    EXPECT_EQ(ComboEditText(kMainWindow, c.outer), c.outerLetters);
    EXPECT_EQ(ComboEditText(kMainWindow, c.nested), c.nestedLetters);
  }
}

TEST_F(StationLookupTest, ARequestKeepsTheCaretAndTheUndoHistory) {
  struct Step {
    const char* letters;  // typed; null for `key`
    Qt::Key key = Qt::Key_unknown;
  };
  struct Case {
    std::vector<Step> steps;
    std::vector<std::string> sent;
    const char* text;
    int caret;
  };
  const Case cases[] = {
      {{{"bx"}, {nullptr, Qt::Key_Left}, {"j"}, {"n"}}, {"BX", "BJX", "BJNX"}, "bjnx", 3},
      {{{"bjx"}, {nullptr, Qt::Key_Home}, {"n"}}, {"BJ", "BJX", "NBJX"}, "nbjx", 1},
      {{{"shz"}, {nullptr, Qt::Key_Left}, {nullptr, Qt::Key_Left}, {nullptr, Qt::Key_Backspace}},
       {"SH", "SHZ", "HZ"},
       "hz",
       0},
  };
  QLineEdit* edit = widgetAs<QComboBox>(到站组合框)->lineEdit();
  std::size_t before = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SetComboEditText(kMainWindow, 到站组合框, "");
    for (const Step& step : c.steps) {
      if (step.letters != nullptr) {
        typeInto(到站组合框, step.letters);
      } else {
        QTest::keyClick(edit, step.key);
      }
    }
    std::vector<std::string> sent;
    const std::vector<RecordedRequest> recorded = requests();
    for (std::size_t i = before; i < recorded.size(); ++i) {
      sent.push_back(ParseSuggestionRequest(recorded[i]).inputValue);
    }
    before = recorded.size();
    EXPECT_EQ(sent, c.sent);
    EXPECT_EQ(ComboEditText(kMainWindow, 到站组合框), c.text);
    EXPECT_EQ(edit->cursorPosition(), c.caret);
    EXPECT_FALSE(edit->hasSelectedText());
  }
  // Undo takes back the user's last edit, not the program's emptying of the list, and
  // the text it brings back is looked up like any edit.
  QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(ComboEditText(kMainWindow, 到站组合框), "shz");
  ASSERT_EQ(requests().size(), before + 1);
  EXPECT_EQ(ParseSuggestionRequest(requests().back()).inputValue, "SHZ");
}

// A lookup whose request fails says so in the information line, in red, with the same
// words as a failed query; the box's list stays empty.
using LookupFailureTest = MainWindowTest;

TEST_F(LookupFailureTest, EachFailedLookupIsSaidInTheInformationLine) {
  RecordingServer broken([](const RecordedRequest&) { return RecordingServer::Response(500, ""); });
  const std::string refused = "127.0.0.1:" + std::to_string(UnusedLoopbackPort());
  struct Case {
    const char* name;
    std::string host;
    UnitId box;
    const char* what;
    const char* words;
  };
  const Case cases[] = {
      {"suggestions, refused", refused, 发站组合框, "站名提示失败：", "无法连接余票查询服务"},
      {"suggestions, status 500", broken.hostPort(), 到站组合框, "站名提示失败：",
       "余票查询服务回答了错误500"},
      {"train list, refused", refused, 车次组合框, "车次列表失败：", "无法连接余票查询服务"},
      {"train list, status 500", broken.hostPort(), 车次组合框, "车次列表失败：",
       "余票查询服务回答了错误500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setenv("QUENLOR_TICKET_HOST", c.host.c_str(), 1);
    SetControlCaption(kMainWindow, 信息标签, "");
    if (c.box == 车次组合框) {
      click(车次组合框);
    } else {
      typeInto(c.box, "bj");
    }
    const Text expected =
        GbkFromUtf8(c.what) + GbkFromUtf8(c.words) + "（"_gbk + c.host + "）。"_gbk;
    EXPECT_TRUE(waitUntil([&] { return ControlCaption(kMainWindow, 信息标签) == expected; }))
        << ControlCaption(kMainWindow, 信息标签);
    EXPECT_EQ(LabelTextColour(kMainWindow, 信息标签).red, 255);
    EXPECT_EQ(ComboItemCount(kMainWindow, c.box), 0);
    if (c.box != 车次组合框) {
      EXPECT_EQ(ComboEditText(kMainWindow, c.box), "bj");
    }
  }
  unsetenv("QUENLOR_TICKET_HOST");
}

// The whole road through the real window against the sample service: suggestions for
// both stations, a train from the train list, and the query for that train.
class LookupEndToEndTest : public MainWindowTest {
 protected:
  LookupEndToEndTest() { service_.PointProgramHere(); }

  // The index of the first item of `box` that `wanted` (UTF-8) is, or -1.
  static int indexOf(UnitId box, const std::string& wanted) {
    for (int i = 0; i < ComboItemCount(kMainWindow, box); ++i) {
      if (ComboItemText(kMainWindow, box, i) == GbkFromUtf8(wanted)) return i;
    }
    return -1;
  }

  // Types `letters` into an empty box, checks that `station` is suggested and picks it.
  void pickSuggested(UnitId box, const QString& letters, const std::string& station) {
    typeInto(box, letters);
    EXPECT_EQ(ComboEditText(kMainWindow, box), letters.toStdString());
    const int index = indexOf(box, station);
    ASSERT_GE(index, 0) << station;
    pickItem(box, index);
    EXPECT_EQ(ComboEditText(kMainWindow, box), GbkFromUtf8(station));
  }

 private:
  SampleService service_;
};

TEST_F(LookupEndToEndTest, TypePickOpenTheTrainListAndQuery) {
  // The suggestions follow every further letter: the caret stays at the end of the text.
  typeInto(发站组合框, "bj");
  ASSERT_GE(indexOf(发站组合框, "北京"), 0);
  ASSERT_GE(indexOf(发站组合框, "北京西"), 0);
  typeInto(发站组合框, "x");
  EXPECT_EQ(ComboEditText(kMainWindow, 发站组合框), "bjx");
  EXPECT_EQ(indexOf(发站组合框, "北京"), -1);
  EXPECT_GE(indexOf(发站组合框, "北京西"), 0);
  QTest::keyClick(widgetAs<QComboBox>(发站组合框)->lineEdit(), Qt::Key_Backspace);
  EXPECT_EQ(ComboEditText(kMainWindow, 发站组合框), "bj");
  SetComboEditText(kMainWindow, 发站组合框, "");
  ComboRemoveAllItems(kMainWindow, 发站组合框);

  pickSuggested(发站组合框, "bj", "北京");
  pickSuggested(到站组合框, "sh", "上海");

  openDropDown(车次组合框);
  ASSERT_GT(ComboItemCount(kMainWindow, 车次组合框), 0);
  const int last = ComboItemCount(kMainWindow, 车次组合框) - 1;
  const Text entry = ComboItemText(kMainWindow, 车次组合框, last);
  const Text code = entry.substr(0, entry.find("（"_gbk));
  ASSERT_FALSE(code.empty()) << entry;
  pickItem(车次组合框, last);
  EXPECT_EQ(ComboSelection(kMainWindow, 车次组合框), last);

  click(查询按钮);
  ASSERT_TRUE(waitUntil([] { return ListViewRowCount(kMainWindow, 列表框) > 0; }));
  ASSERT_EQ(ListViewRowCount(kMainWindow, 列表框), 1);
  EXPECT_EQ(ListViewCell(kMainWindow, 列表框, 0, 1), code);
  EXPECT_EQ(ListViewCell(kMainWindow, 列表框, 0, 2), "北京"_gbk);
  EXPECT_EQ(ListViewCell(kMainWindow, 列表框, 0, 3), "上海"_gbk);
}

}  // namespace
