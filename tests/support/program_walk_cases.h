// The cases of the program walk that hold alike on every GUI runtime: each step of
// program_walk.h sends its request exactly, and each reply of ticket_reply_fixtures.h shows
// its rows cell for cell.
//
// Written once, here, and run by each runtime's own suite, which includes this header once
// after defining its fixture `ProgramWalkTest` (a parameterised test whose parameter is the
// service's loopback address, "::1" among them) with these members:
//   void perform(const WalkStep& step);   the step through the system's own input
//   bool waitFor(const std::function<bool()>& done, int milliseconds);
//                                         dispatches events until `done` or the time is up
//   void press(UnitId button);            a click on the button
//   std::vector<std::vector<Text>> shownRows();
//                                         the result list's cells as the view draws them
//   std::optional<RecordingServer> server_;  WalkService service_;
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/gui_runtime.h"
#include "support/program_walk.h"
#include "support/recording_server.h"
#include "support/ticket_reply_fixtures.h"
#include "window/controls.h"

namespace {

class ProgramWalkCases : public ProgramWalkTest {
 protected:
  // Walks the steps, checking the request of each as it comes when `checked`.
  void walk(bool checked) {
    std::size_t sent = 0;
    for (const WalkStep& step : ProgramWalk(server_->hostPort())) {
      SCOPED_TRACE(step.says);
      SetControlCaption(kMainWindow, 信息标签, "");
      perform(step);
      ASSERT_TRUE(waitFor(step.done, 5000));
      const std::vector<RecordedRequest> requests = server_->requests();
      ASSERT_EQ(requests.size(), sent + (step.sends ? 1 : 0));
      if (step.sends && checked) {
        EXPECT_EQ(RequestMismatch(requests[sent], step.request), "");
      }
      if (step.sends) ++sent;
    }
  }
};

using ExactRequestsTest = ProgramWalkCases;
TEST_P(ExactRequestsTest, EveryStepSendsItsRequestExactly) {
  walk(true);
}
// Over IPv6 as well: "[::1]:port" in every Host and Referer line (skipped where the
// machine has no ::1).
INSTANTIATE_TEST_SUITE_P(OwnAddress, ExactRequestsTest, ::testing::Values("127.0.0.5", "::1"));

using TicketRowsTest = ProgramWalkCases;
TEST_P(TicketRowsTest, TicketRepliesShowTheirRowsCellForCell) {
  walk(false);
  for (const TicketReplyFixture& fixture : TicketReplyFixtures()) {
    SCOPED_TRACE(fixture.name);
    service_.SetTicketReply(fixture.reply);
    SetControlCaption(kMainWindow, 信息标签, "");
    SetControlCaption(kMainWindow, 更新时间标签, "--");
    press(查询按钮);
    ASSERT_TRUE(waitFor([] { return !ControlCaption(kMainWindow, 信息标签).empty(); }, 5000));
    ExpectTicketReplyShown(fixture, shownRows());
  }
}
INSTANTIATE_TEST_SUITE_P(OwnAddress, TicketRowsTest, ::testing::Values("127.0.0.6"));

}  // namespace
