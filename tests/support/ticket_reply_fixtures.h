// Replies of the remaining-ticket service, as it sends them (UTF-8), with what the result
// list shows for each: the cells of every row in GBK, the update time and the number of
// row calls. The window tests of every build answer a query with these and compare the
// list they get.
#pragma once

#include <string>
#include <vector>

#include "platform/text.h"
#include "support/recording_server.h"

struct TicketReplyFixture {
  const char* name;
  std::string reply;                    // the reply body, UTF-8
  Text updateTime;                      // the update-time label afterwards
  std::vector<std::vector<Text>> rows;  // columns 0 to 14 of each row, in GBK
  int rowCalls = 0;                     // the count in the summary line
};

// A plain reply: three row calls, the second too short to give a row, and one
// commented-out call behind the first.
const TicketReplyFixture& ExampleTicketReply();

// The example and odd ones: double-byte characters whose second byte is "^", blanks and
// full-width blanks around the fields, empty fields, and a reply of many rows.
const std::vector<TicketReplyFixture>& TicketReplyFixtures();

// A ticket service that answers every remaining-ticket query with the example reply and
// every other request (suggestions, the train list) with an empty list.
RecordingServer::Responder ExampleTicketService();
