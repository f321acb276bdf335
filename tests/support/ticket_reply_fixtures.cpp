#include "support/ticket_reply_fixtures.h"

namespace {

std::vector<Text> Gbk(const std::vector<std::string>& utf8) {
  std::vector<Text> texts;
  for (const std::string& text : utf8) texts.push_back(GbkFromUtf8(text));
  return texts;
}

const char kPageStart[] =
    "<html><body><div title=\"本次信息更新时间为15:00\">余票</div>"
    "<script type=\"text/javascript\">\nparent.mygrid.clearAll();\n";
const char kPageEnd[] = "parent.mygrid.setSizes();\n</script></body></html>";

TicketReplyFixture Example() {
  return {
      "example",
      std::string(kPageStart) +
          "parent.mygrid.addRow(1,1,T1^240000000T10A^0,北京^BJ,上海^SH,17:00,09:00,16:00, 12 ,"
          "--,3,5,--,--,--,　20,x,y);\n"
          "//parent.mygrid.addRow(1,1,T1^old^0,北京^BJ,上海^SH,17:00,09:00,16:00,0,0,0,0,0,0,0,"
          "0,x,y);\n"
          "parent.mygrid.addRow(2,1,K2^x^0,北京^BJ,上海^SH);\n"
          "parent.mygrid.addRow(3,1,D3,北京南,上海虹桥^SHHQ,07:00,12:30,05:30,--,--,--,--,0,99,"
          "--,--,x,y);\n" +
          kPageEnd,
      "15:00",
      {Gbk({"1", "T1", "北京", "上海", "17:00", "09:00", "16:00", "12", "--", "3", "5", "--", "--",
            "--", "20"}),
       Gbk({"3", "D3", "北京南", "上海虹桥", "07:00", "12:30", "05:30", "--", "--", "--", "--", "0",
            "99", "--", "--"})},
      3,
  };
}

// 區 and 奮 are 85 5E and 8A 5E in GBK: their second byte is the "^" that ends the
// visible part of a station, and must not end it. Full-width blanks (A1 A1) go from the
// ends of the seat fields, and only whole ones: 啊 is B0 A1.
TicketReplyFixture DoubleByteFields() {
  return {
      "double-byte fields",
      std::string(kPageStart) +
          "parent.mygrid.addRow(1,1,Z5^5^0,區奮^QF,啊　^A,　08:00　,0８:00,24:00,　　有,"
          "啊　,　无座　,--,3张,5,--,--,x,y);\n" +
          kPageEnd,
      "15:00",
      {Gbk({"1", "Z5", "區奮", "啊　", "08:00", "0８:00", "24:00", "有", "啊", "无座", "--", "3张",
            "5", "--", "--"})},
      1,
  };
}

// Empty fields show as empty cells, and so does a field 3 to 5 that is nothing but its
// "^"; a call of nothing but commas still gives a row. The update time runs to the double quote,
// and may be empty.
TicketReplyFixture EmptyFields() {
  return {
      "empty fields",
      "<div title=\"本次信息更新时间为\">x</div><script>\n"
      "parent.mygrid.addRow(1,1,,^,站^,,,,,,,,,,,,,);\n"
      "parent.mygrid.addRow(,,,,,,,,,,,,,,,,,);\n"
      "parent.mygrid.addRow(3,1,K7^a^0,  ^b,上海^c, , ,  ,-- , --,,,,,,,x,y);\n</script>",
      "",
      {Gbk({"1", "", "", "站", "", "", "", "", "", "", "", "", "", "", ""}),
       Gbk({"2", "", "", "", "", "", "", "", "", "", "", "", "", "", ""}),
       Gbk({"3", "K7", "  ", "上海", "", "", "", "--", "--", "", "", "", "", "", ""})},
      3,
  };
}

// A reply of many rows, each with cells of its own.
TicketReplyFixture ManyRows() {
  TicketReplyFixture many{"many rows", kPageStart, "15:00", {}, 0};
  constexpr int kRows = 400;
  for (int i = 1; i <= kRows; ++i) {
    const std::string n = std::to_string(i);
    const std::string train = (i % 2 ? "G" : "K") + n;
    const std::string from = i % 3 ? "北京南" : "天津";
    const std::string count = std::to_string(i % 7 == 0 ? 0 : i % 50);
    many.reply += "parent.mygrid.addRow(" + n + ",1," + train + "^" + n + "^0," + from +
                  "^X,上海虹桥^Y,07:" + std::to_string(10 + i % 50) + ",12:00,04:" + n + "," +
                  count + ",--,--,--," + n + ",--,--," + count + ",x,y);\n";
    many.rows.push_back(Gbk({n, train, from, "上海虹桥", "07:" + std::to_string(10 + i % 50),
                             "12:00", "04:" + n, count, "--", "--", "--", n, "--", "--", count}));
  }
  many.reply += kPageEnd;
  many.rowCalls = kRows;
  return many;
}

}  // namespace

const TicketReplyFixture& ExampleTicketReply() {
  static const TicketReplyFixture example = Example();
  return example;
}

const std::vector<TicketReplyFixture>& TicketReplyFixtures() {
  static const std::vector<TicketReplyFixture> fixtures = {ExampleTicketReply(), DoubleByteFields(),
                                                           EmptyFields(), ManyRows()};
  return fixtures;
}

RecordingServer::Responder ExampleTicketService() {
  return [](const RecordedRequest& request) {
    if (request.requestLine.find("/TrainQuery/iframeLeftTicketByStation.jsp") != std::string::npos)
      return RecordingServer::Response(200, ExampleTicketReply().reply);
    return RecordingServer::Response(200, "<complete></complete>");
  };
}
