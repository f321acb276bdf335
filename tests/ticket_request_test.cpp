// The form body of the remaining-ticket query, composed from plain window state.
#include <gtest/gtest.h>

#include <string>

#include "query/ticket_reply.h"

namespace {

// The window of the worked example: 1 February, 北京 to 上海, no train, 全部 checked
// among the stop kinds and every class box checked.
TicketQueryForm ExampleForm(const Text& passengerType = "00") {
  // trainEntry keeps its default here. The worked example relies on that, since its body carries
  // an empty "trainCode=".
  TicketQueryForm form;
  form.passengerType = passengerType;
  form.month = "02";
  form.day = "01";
  form.departure = "北京"_gbk;
  form.arrival = "上海"_gbk;
  form.stopKinds = {true, false, false, false, false};
  // Position decides the parameter: the first flag yields name_ckball, the second tFlagT, the
  // fifth tFlagK and the seventh tFlagQT.
  form.classes = {true, true, true, true, true, true, true};
  return form;
}

// The body the worked example sends, with `lx` in front.
std::string ExampleBody(const std::string& lx) {
  // The stations go in as GBK and come out as percent-encoded UTF-8: 北京 becomes the six bytes E5
  // 8C 97 E4 BA AC.
  return "lx=" + lx +
         "&nmonth3=02&nmonth3_new_value=true&nday3=01&nday3_new_value=false"
         "&startStation_ticketLeft=%E5%8C%97%E4%BA%AC&startStation_ticketLeft_new_value=false"
         "&arriveStation_ticketLeft=%E4%B8%8A%E6%B5%B7&arriveStation_ticketLeft_new_value=false"
         "&trainCode=&trainCode_new_value=true&rFlag=1&name_ckball=value_ckball&tFlagT=T"
         "&tFlagZ=Z&tFlagDC=DC&tFlagK=K&tFlagPK=PK&tFlagQT=QT";
}

// The value of `key` in a form body, or "<absent>".
std::string FormValue(const Text& body, const std::string& key) {
  // The equals sign belongs to the prefix, so that "nmonth3" does not match the field
  // "nmonth3_new_value=true".
  const std::string prefix = key + "=";
  std::size_t at = 0;
  // `at` may equal the size after a closing '&'; substr then gives an empty field instead of
  // throwing.
  while (at <= body.size()) {
    const std::size_t end = body.find('&', at);
    const std::string field = body.substr(at, end == std::string::npos ? end : end - at);
    // The match must start the field. The value is returned still encoded, so expectations are
    // written in percent form.
    if (field.rfind(prefix, 0) == 0) return field.substr(prefix.size());
    if (end == std::string::npos) break;
    at = end + 1;
  }
  // A missing field differs from an empty one: "trainCode=" gives "", while a body without that
  // key gives this marker.
  return "<absent>";
}

TEST(TicketQueryBody, WorkedExampleForEachPassengerType) {
  for (const char* lx : {"00", "0X", "0M"}) {
    SCOPED_TRACE(lx);
    // Comparing whole bodies pins the order of the fields as well as their values.
    EXPECT_EQ(TicketQueryBody(ExampleForm(lx)), ExampleBody(lx));
  }
}

TEST(TicketQueryBody, StopKindFlag) {
  struct Case {
    const char* name;
    std::array<bool, 5> stopKinds;
    const char* rFlag;
  };
  // The flag does not follow the position: the last box sends 2, while the second to fourth send
  // 3, 4 and 5. With the third and fourth both checked the third decides, giving 4, and no box at
  // all sends the same 1 as the first.
  const Case cases[] = {
      {"all", {true, false, false, false, false}, "1"},
      {"originating", {false, true, false, false, false}, "3"},
      {"terminating", {false, false, true, false, false}, "4"},
      {"originating and terminating", {false, false, false, true, false}, "5"},
      {"passing through", {false, false, false, false, true}, "2"},
      {"none", {false, false, false, false, false}, "1"},
      {"first checked wins", {false, false, true, true, false}, "4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TicketQueryForm form = ExampleForm();
    form.stopKinds = c.stopKinds;
    EXPECT_EQ(FormValue(TicketQueryBody(form), "rFlag"), c.rFlag);
  }
}

TEST(TicketQueryBody, ClassParametersCloseTheBody) {
  struct Case {
    const char* name;
    std::array<bool, 7> classes;
    const char* tail;  // everything from "&rFlag=" on
  };
  // An unchecked box leaves its parameter out altogether instead of sending it empty, so with no
  // box the body ends at rFlag. The all-classes box adds just its own parameter and does not
  // switch on the others.
  const Case cases[] = {
      {"all boxes",
       {true, true, true, true, true, true, true},
       "&rFlag=3&name_ckball=value_ckball&tFlagT=T&tFlagZ=Z&tFlagDC=DC&tFlagK=K&tFlagPK=PK"
       "&tFlagQT=QT"},
      {"no box", {false, false, false, false, false, false, false}, "&rFlag=3"},
      {"extra trains alone",
       {false, false, false, false, false, false, true},
       "&rFlag=3&tFlagQT=QT"},
      {"all-classes box alone",
       {true, false, false, false, false, false, false},
       "&rFlag=3&name_ckball=value_ckball"},
      {"express and fast",
       {false, true, false, false, true, false, false},
       "&rFlag=3&tFlagT=T&tFlagK=K"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TicketQueryForm form = ExampleForm();
    // The second stop kind gives rFlag=3, the value that begins the expected tails.
    form.stopKinds = {false, true, false, false, false};
    form.classes = c.classes;
    const Text body = TicketQueryBody(form);
    const std::size_t at = body.find("&rFlag=");
    // Stops the test here, because substr would throw on npos.
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(body.substr(at), c.tail);
  }
}

TEST(TicketQueryBody, MonthAndDayGoOutAsGiven) {
  TicketQueryForm form = ExampleForm();
  form.month = "12";
  form.day = "05";
  const Text body = TicketQueryBody(form);
  EXPECT_EQ(FormValue(body, "nmonth3"), "12");
  EXPECT_EQ(FormValue(body, "nday3"), "05");
  EXPECT_EQ(FormValue(body, "nmonth3_new_value"), "true");
  EXPECT_EQ(FormValue(body, "nday3_new_value"), "false");
}

TEST(TicketQueryBody, TrainCodeOfTheSelectedEntry) {
  struct Case {
    const char* name;
    Text entry;
    const char* trainCode;
  };
  // The entry is cut at the first full-width parenthesis and what precedes it is sent:
  // "D5（上海（虹桥）－南京）" gives "D5". Without one the whole entry goes out encoded, which is why the
  // half-width brackets appear as %28 and %29.
  const Case cases[] = {
      {"entry with route", "T1（北京－长沙）"_gbk, "T1"},
      {"no selection", "", ""},
      {"entry without full-width parenthesis", "K1234", "K1234"},
      {"half-width parenthesis is no cut", "T1(北京)"_gbk, "T1%28%E5%8C%97%E4%BA%AC%29"},
      {"entry beginning with the parenthesis", "（北京－长沙）"_gbk, ""},
      {"only the first parenthesis counts", "D5（上海（虹桥）－南京）"_gbk, "D5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TicketQueryForm form = ExampleForm();
    form.trainEntry = c.entry;
    EXPECT_EQ(FormValue(TicketQueryBody(form), "trainCode"), c.trainCode);
  }
}

TEST(TicketQueryBody, StationsAreEncodedAndBlanksPass) {
  TicketQueryForm form = ExampleForm();
  form.departure = " ";
  // Left unencoded, the '&' would end the field early and FormValue would return just "a".
  form.arrival = "a&b=c";
  const Text body = TicketQueryBody(form);
  EXPECT_EQ(FormValue(body, "startStation_ticketLeft"), " ");
  EXPECT_EQ(FormValue(body, "arriveStation_ticketLeft"), "a%26b%3Dc");
}

}  // namespace
