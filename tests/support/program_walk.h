// One walk through the main window, the same on every build: the user's steps, the
// request each step sends (request line, header lines in their order, body) and the
// service that answers them. The window tests of each build perform the steps with real
// input of their toolkit against a RecordingServer that answers through WalkService, and
// compare what it recorded with the requests here.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gui_layout.h"
#include "platform/text.h"
#include "support/recording_server.h"

// A request as it must arrive. In a station-name request "<seed>" stands for the
// millisecond timestamp, in its request line and its Referer line alike.
struct ExpectedRequest {
  std::string requestLine;
  std::vector<std::string> headerLines;
  std::string body;
};

struct WalkStep {
  enum class Action {
    kPick,   // opens the list of `control` with the mouse and clicks item `index`
    kType,   // types the letters of `text` into the edit field of `control`
    kOpen,   // opens the list of `control` with the mouse; it stays open for the next step
    kPress,  // clicks the button `control`
  };
  Action action;
  UnitId control;
  int index = 0;
  std::string text;
  const char* says;  // what the step does, for the test's messages
  bool sends = false;
  ExpectedRequest request;
  // True once the window shows the step's outcome (the reply handled). The test empties
  // 信息标签 before each step, since a query's outcome is its summary line there.
  std::function<bool()> done;
};

// The walk against the service at "127.0.0.1:<port>" (`hostPort`), on a window opened on
// 17 May 2010: month 2 picked, "bj" typed and 北京 picked, "sh" typed and 上海 picked, the
// train list opened and Z1 picked, then each of the three query buttons pressed.
std::vector<WalkStep> ProgramWalk(const std::string& hostPort);

// The cookie that the service's first answer sets, and that every later request carries.
extern const char kWalkCookie[];

// The first difference between `got` and `want`, or "" when there is none.
std::string RequestMismatch(const RecordedRequest& got, const ExpectedRequest& want);

struct TicketReplyFixture;

// Checks what the window shows once the walk's query has handled the reply of `fixture`:
// the update time, the summary line (北京→上海 on 1 February), the cells `shown` as the
// list view draws them, and the cells the runtime holds.
void ExpectTicketReplyShown(const TicketReplyFixture& fixture,
                            const std::vector<std::vector<Text>>& shown);

// The service of the walk: station names for BJ and SH, two trains, and for the ticket
// query the reply that the test chose (at first the example of ticket_reply_fixtures.h).
// Thread-safe: it answers on the server's threads.
class WalkService {
 public:
  std::string Answer(const RecordedRequest& request);
  void SetTicketReply(const std::string& utf8);

 private:
  std::mutex mutex_;
  bool cookieSet_ = false;
  std::string ticketReply_;
  bool ticketReplyChosen_ = false;
};
