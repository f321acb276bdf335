/*
 * Plays one scripted visit to the main window and judges it from both sides. ProgramWalk pairs
 * each user action with the request it should cause and a condition that holds once it has taken
 * effect; WalkService answers those requests with canned replies; RequestMismatch compares what
 * was sent with what was expected, and ExpectTicketReplyShown checks the resulting window. The
 * steps must run in order, because later requests carry the stations, date and train picked
 * earlier. The picked indexes also depend on the order of names in WalkService's replies, so
 * change both together.
 */
#include "support/program_walk.h"

#include <algorithm>
#include <cctype>

#include <gtest/gtest.h>

#include "platform/gui_runtime.h"
#include "support/ticket_reply_fixtures.h"
#include "window/controls.h"

const char kWalkCookie[] = "QUENLOR_WALK=7";

namespace {

const char kAgentLine[] = "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
const char kAcceptLine[] =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
    "application/x-shockwave-flash, application/vnd.ms-excel, application/vnd.ms-powerpoint, "
    "application/msword, */*";
const char kTicketPath[] = "/TrainQuery/iframeLeftTicketByStation.jsp";
const char kCompletionPath[] = "/TrainQuery/autocomplete.do";

// The lines of every request of the program: the host, the agent, the stored cookies, and
// the header text that the program composes, in that order.
ExpectedRequest Request(const std::string& hostPort, const std::string& method,
                        const std::string& target, const std::string& body) {
  ExpectedRequest request;
  request.requestLine = method + " " + target + " HTTP/1.1";
  // The order counts: RequestMismatch compares header lines by position, and ProgramWalk removes
  // the cookie line by its index.
  request.headerLines = {"Host: " + hostPort,
                         kAgentLine,
                         std::string("Cookie: ") + kWalkCookie,
                         kAcceptLine,
                         "Referer: http://" + hostPort + target,
                         "Accept-Language: zh-cn"};
  // An empty body, as the GET requests have, means neither content line is expected. The length
  // counts bytes, not characters.
  if (!body.empty()) {
    request.headerLines.push_back("Content-Type: application/x-www-form-urlencoded");
    request.headerLines.push_back("Content-Length: " + std::to_string(body.size()));
  }
  request.body = body;
  return request;
}

// The letters are expected in upper case although the walk types them in lower case: "bj" is sent
// as BJ. "<seed>" marks digits that differ from run to run, which RequestMismatch fills in from
// the request received.
ExpectedRequest Suggestions(const std::string& hostPort, const std::string& letters) {
  return Request(hostPort, "GET",
                 std::string(kCompletionPath) + "?method=getStationName&inputValue=" + letters +
                     "&date=20100201&a_dhx_rSeed=<seed>",
                 "");
}

// The two picked stations as percent-encoded UTF-8, three bytes to a character, so 北京 becomes six
// escapes.
const char kStations[] =
    "&startStation_ticketLeft=%E5%8C%97%E4%BA%AC&startStation_ticketLeft_new_value=false"
    "&arriveStation_ticketLeft=%E4%B8%8A%E6%B5%B7&arriveStation_ticketLeft_new_value=false";
const char kClasses[] =
    "&rFlag=1&name_ckball=value_ckball&tFlagT=T&tFlagZ=Z&tFlagDC=DC&tFlagK=K&tFlagPK=PK"
    "&tFlagQT=QT";

// The three query buttons send the same form and differ only in `lx`: 00, 0X or 0M. The rest
// repeats the earlier picks, such as month 02 and train Z1.
ExpectedRequest TicketQuery(const std::string& hostPort, const std::string& lx) {
  return Request(hostPort, "POST", kTicketPath,
                 "lx=" + lx + "&nmonth3=02&nmonth3_new_value=true&nday3=01&nday3_new_value=false" +
                     kStations + "&trainCode=Z1&trainCode_new_value=true" + kClasses);
}

// Names go in unescaped, so they must hold no markup characters. No names give an empty list that
// is still well formed.
std::string OptionReply(const std::vector<std::string>& names) {
  std::string reply = "<complete>";
  for (const std::string& name : names) reply += "<option value=\"v\">" + name + "</option>";
  return reply + "</complete>";
}

bool HasItems(UnitId combo) {
  return ComboItemCount(kMainWindow, combo) > 0;
}

// The summary line is written last, once the rows are in.
bool Summarised() {
  return ControlCaption(kMainWindow, 信息标签) != "";
}

// Replaces every "<seed>" of `text` by `seed`.
std::string WithSeed(std::string text, const std::string& seed) {
  // The search resumes behind the inserted seed, so replaced text is never scanned again; 6 is the
  // length of "<seed>".
  for (std::size_t at = text.find("<seed>"); at != std::string::npos;
       at = text.find("<seed>", at + seed.size()))
    text.replace(at, 6, seed);
  return text;
}

}  // namespace

std::vector<WalkStep> ProgramWalk(const std::string& hostPort) {
  using Action = WalkStep::Action;
  // In each step the flag before the request tells whether one is expected; where it is false the
  // request stays empty. The closing lambda or function is the sign that the step is done.
  std::vector<WalkStep> steps = {
      {Action::kPick,
       月组合框,
       1,
       "",
       "pick month 2",
       false,
       {},
       [] { return ComboSelection(kMainWindow, 日组合框) == 0; }},
      {Action::kType, 发站组合框, 0, "bj", "type bj", true, Suggestions(hostPort, "BJ"),
       [] { return HasItems(发站组合框); }},
      {Action::kPick,
       发站组合框,
       0,
       "",
       "pick 北京",
       false,
       {},
       [] { return ComboEditText(kMainWindow, 发站组合框) == "北京"_gbk; }},
      {Action::kType, 到站组合框, 0, "sh", "type sh", true, Suggestions(hostPort, "SH"),
       [] { return HasItems(到站组合框); }},
      {Action::kPick,
       到站组合框,
       0,
       "",
       "pick 上海",
       false,
       {},
       [] { return ComboEditText(kMainWindow, 到站组合框) == "上海"_gbk; }},
      {Action::kOpen, 车次组合框, 0, "", "open the train list", true,
       Request(hostPort, "POST", kCompletionPath,
               "method=queryststrainall&fromstation=%E5%8C%97%E4%BA%AC"
               "&tostation=%E4%B8%8A%E6%B5%B7&date=20100201"),
       [] { return HasItems(车次组合框); }},
      // The list starts with 全部车次: Z1 is the second train, the third item.
      {Action::kPick,
       车次组合框,
       2,
       "",
       "pick Z1",
       false,
       {},
       [] { return ComboSelection(kMainWindow, 车次组合框) == 2; }},
      {Action::kPress, 查询按钮, 0, "", "press 查询", true, TicketQuery(hostPort, "00"),
       Summarised},
      {Action::kPress, 学生按钮, 0, "", "press 学生团体查询", true, TicketQuery(hostPort, "0X"),
       Summarised},
      {Action::kPress, 农民工按钮, 0, "", "press 农民工团体查询", true, TicketQuery(hostPort, "0M"),
       Summarised},
  };
  // The first request goes out before the service has set its cookie.
  std::vector<std::string>& first = steps[1].request.headerLines;
  // Step 0 sends nothing, so steps[1], typing "bj", makes the first request. Its header lines
  // start with host 0, agent 1 and cookie 2, hence the offset; a step inserted earlier or a
  // reordered header would make this remove the wrong line.
  first.erase(first.begin() + 2);
  return steps;
}

// Returns an empty string for a match, otherwise a description of the first difference, looking at
// the request line, then the headers, then the body.
std::string RequestMismatch(const RecordedRequest& got, const ExpectedRequest& want) {
  std::string seed;
  const std::size_t at = want.requestLine.find("<seed>");
  if (at != std::string::npos) {
    // The text before "<seed>" is fixed, so the real digits start at the same offset in the
    // received line: "rSeed=123 HTTP/1.1" yields "123". The same digits are then required in the
    // Referer line, which repeats the target.
    std::size_t end = at;
    while (end < got.requestLine.size() &&
           std::isdigit(static_cast<unsigned char>(got.requestLine[end])))
      ++end;
    seed = got.requestLine.substr(at, end - at);
    if (seed.empty()) return "no timestamp in the request line: " + got.requestLine;
  }
  const std::string line = WithSeed(want.requestLine, seed);
  if (got.requestLine != line)
    return "request line \"" + got.requestLine + "\", not \"" + line + "\"";
  // Counting to the longer list reports a missing or surplus header as "(none)" instead of passing
  // over it.
  const std::size_t count = std::max(got.headerLines.size(), want.headerLines.size());
  for (std::size_t i = 0; i < count; ++i) {
    const std::string sent = i < got.headerLines.size() ? got.headerLines[i] : "(none)";
    const std::string wanted =
        i < want.headerLines.size() ? WithSeed(want.headerLines[i], seed) : "(none)";
    if (sent != wanted)
      return "header line " + std::to_string(i + 1) + " \"" + sent + "\", not \"" + wanted + "\"";
  }
  if (got.body != want.body) return "body \"" + got.body + "\", not \"" + want.body + "\"";
  return "";
}

// The lock covers the cookie flag and the chosen reply, which SetTicketReply also changes. Only
// the first answer sets the cookie, matching the walk's one request without it.
std::string WalkService::Answer(const RecordedRequest& request) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> extra;
  if (!cookieSet_) extra.push_back(std::string("Set-Cookie: ") + kWalkCookie + "; Path=/");
  cookieSet_ = true;
  const std::string& line = request.requestLine;
  // A request that matches no branch still gets status 200, with an empty list.
  std::string body = "<complete></complete>";
  // The trailing "&" makes the match exact, so a lone "B" gets the empty list.
  if (line.find("inputValue=BJ&") != std::string::npos) {
    body = OptionReply({"北京", "北京西"});
  } else if (line.find("inputValue=SH&") != std::string::npos) {
    body = OptionReply({"上海", "上海虹桥"});
  } else if (request.body.rfind("method=queryststrainall", 0) == 0) {
    // The train list is asked for by POST on the same path as the station names, so the body tells
    // it apart. Z1 stands second here, and behind the window's own leading entry it becomes index
    // 2, the one the walk picks.
    body = OptionReply({"T1（北京－长沙）", "Z1（北京－上海）"});
  } else if (line.find(kTicketPath) != std::string::npos) {
    body = ticketReplyChosen_ ? ticketReply_ : ExampleTicketReply().reply;
  }
  return RecordingServer::Response(200, body, extra);
}

// Holds for every later ticket query. The separate flag lets even an empty text count as a chosen
// reply.
void WalkService::SetTicketReply(const std::string& utf8) {
  std::lock_guard<std::mutex> lock(mutex_);
  ticketReply_ = utf8;
  ticketReplyChosen_ = true;
}

void ExpectTicketReplyShown(const TicketReplyFixture& fixture,
                            const std::vector<std::vector<Text>>& shown) {
  EXPECT_EQ(ControlCaption(kMainWindow, 更新时间标签), fixture.updateTime);
  // 1 February, picked on 17 May 2010 (the walks' today), lies in 2011.
  EXPECT_EQ(ControlCaption(kMainWindow, 信息标签),
            "日期：20110201；北京→上海列车过路车余票信息"_gbk + std::to_string(fixture.rowCalls) +
                "条："_gbk);
  // Both sizes are asserted before the loop, since a failed ASSERT leaves the function and so
  // keeps `shown[row]` within bounds.
  ASSERT_EQ(shown.size(), fixture.rows.size());
  ASSERT_EQ(ListViewRowCount(kMainWindow, 列表框), static_cast<int>(fixture.rows.size()));
  for (std::size_t row = 0; row < fixture.rows.size(); ++row) {
    // Each row is checked twice: as the caller collected it in `shown`, and cell by cell as the
    // list view reports it.
    EXPECT_EQ(shown[row], fixture.rows[row]) << "row " << row;
    for (std::size_t column = 0; column < fixture.rows[row].size(); ++column)
      EXPECT_EQ(ListViewCell(kMainWindow, 列表框, static_cast<int>(row), static_cast<int>(column)),
                fixture.rows[row][column])
          << "row " << row << " column " << column;
  }
}
