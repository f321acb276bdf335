#include "query/ticket_reply.h"

#include <string>
#include <utility>

#include "net/service_text.h"

namespace {

// A row call needs this many comma-separated fields to give a row.
constexpr std::size_t kFieldsOfRow = 18;

const Text& FullWidthLeftParenthesis() {
  static const Text text = "（"_gbk;
  return text;
}

// The visible part of a train-number or station field: the text before its first "^",
// the whole field when it has none.
Text VisiblePart(Text field) {
  if (TextFind(field, "^") < 0) return field;
  return TextBetween(field, 1, std::nullopt, std::nullopt, Text("^"), 0);
}

}  // namespace

Text TrainCodeOfEntry(const Text& entry) {
  const Text& parenthesis = FullWidthLeftParenthesis();
  if (TextFind(entry, parenthesis) < 0) return entry;
  return TextBetween(entry, 1, std::nullopt, std::nullopt, parenthesis, 0);
}

Text StopKindFlag(const std::array<bool, 5>& stopKinds) {
  // 全部, 始发, 终到, 始发终到, 过路: the last two send the same value.
  static constexpr const char* kFlags[] = {"1", "3", "4", "5", "5"};
  for (std::size_t i = 0; i < stopKinds.size(); ++i) {
    if (stopKinds[i]) return kFlags[i];
  }
  return "1";
}

Text ClassParameters(const std::array<bool, 7>& classes) {
  static constexpr const char* kParameters[] = {
      "&name_ckball=value_ckball",
      "&tFlagT=T",
      "&tFlagZ=Z",
      "&tFlagDC=DC",
      "&tFlagK=K",
      "&tFlagPK=PK",
      "&tFlagQT=QT",
  };
  Text parameters;
  for (std::size_t i = 0; i < classes.size(); ++i) {
    if (classes[i]) parameters += kParameters[i];
  }
  return parameters;
}

Text TicketQueryBody(const TicketQueryForm& form) {
  Text body = "lx=" + form.passengerType;
  body += "&nmonth3=" + form.month;
  body += "&nmonth3_new_value=true&nday3=" + form.day;
  body += "&nday3_new_value=false&startStation_ticketLeft=" + UrlEncodeUtf8(form.departure);
  body += "&startStation_ticketLeft_new_value=false&arriveStation_ticketLeft=" +
          UrlEncodeUtf8(form.arrival);
  body += "&arriveStation_ticketLeft_new_value=false&trainCode=" +
          UrlEncodeUtf8(TrainCodeOfEntry(form.trainEntry));
  body += "&trainCode_new_value=true&rFlag=" + StopKindFlag(form.stopKinds);
  body += ClassParameters(form.classes);
  return body;
}

TicketReply CutTicketReply(const Text& reply) {
  static const Text updateMarker = "本次信息更新时间为"_gbk;
  static const Text rowCall = "parent.mygrid.addRow";
  static const Text commentedRowCall = "//parent.mygrid.addRow";

  TicketReply cut;
  cut.updateTime = TextBetween(reply, 1, updateMarker,
                               static_cast<std::int32_t>(updateMarker.size()), Text("\""), 0);

  // The block starts halfway into the first row call, so the first piece begins with
  // the call's last ten characters, and runs up to the end of the script.
  const Text calls = TextReplaceAll(reply, commentedRowCall, Text());
  const Text block = TextBetween(calls, 1, rowCall, 10, Text("</script>"), 0);
  const std::vector<Text> pieces = TextSplit(block, rowCall);
  cut.rowCalls = static_cast<int>(pieces.size());
  cut.rows.reserve(pieces.size());

  for (std::size_t i = 0; i < pieces.size(); ++i) {
    std::vector<Text> fields = TextSplit(pieces[i], ",");
    if (fields.size() < kFieldsOfRow) continue;
    TicketRow& row = cut.rows.emplace_back();
    row.id = static_cast<int>(i) + 1;
    // Train number and the two stations (fields 3 to 5), then the times and the seat
    // counts (fields 6 to 16) without their surrounding blanks.
    for (std::size_t column = 0; column < 3; ++column) {
      row.cells[column] = VisiblePart(std::move(fields[column + 2]));
    }
    for (std::size_t column = 3; column < kTicketRowCells; ++column) {
      row.cells[column] = TextTrim(fields[column + 2]);
    }
  }
  return cut;
}

Text TicketInformationLine(const Text& month, const Text& day, const Text& departure,
                           const Text& arrival, int rowCalls) {
  static const Text date = "日期：2010"_gbk;
  static const Text semicolon = "；"_gbk;
  static const Text arrow = "→"_gbk;
  static const Text tail = "列车过路车余票信息"_gbk;
  static const Text count = "条："_gbk;
  return date + month + day + semicolon + departure + arrow + arrival + tail +
         std::to_string(rowCalls) + count;
}
