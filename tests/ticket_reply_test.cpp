// The cut of a remaining-ticket reply into update time, rows and row calls, and the
// summary line built from it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "query/ticket_reply.h"

namespace {

// One row call as the service writes it; `fields` are the call's comma-separated
// arguments after the opening quote (UTF-8 in the source, GBK in the reply).
std::string Call(const std::string& fields) {
  // The closing quote, parenthesis and line end stick to the last argument, so a call split at its
  // commas has no empty last field: sixteen commas make seventeen fields.
  return "parent.mygrid.addRow(\"" + fields + "\");\n";
}

// A reply page around `calls`, with `updateTime` after the update marker.
Text Page(const std::string& updateTime, const std::string& calls) {
  // The quote after the time is what ends it for the cut, and the closing script tag must follow
  // the calls or none of them is found. The page is converted as a whole, so both arguments must
  // be UTF-8, not GBK.
  return GbkFromUtf8("<html><body><span>本次信息更新时间为" + updateTime + "\"</span><script>\n" +
                     calls + "</script></body></html>");
}

// Fields 1 to 18 of a train; fields 17 and 18 are never shown.
const std::string kT1 = "1,0,T1^T1^0,北京^BJP,长沙^CSQ,17:00,09:00,16:00,12,--,3,5,--,--,--,20,a,b";
const std::string kK2 = "2,0,K2^K2^0,北京^BJP,广州^GZQ,08:00,10:00,26:00,0,--,1,0,--,--,--,0,a,b";
const std::string kD3 = "3,0,D3^D3^0,北京^BJP,天津^TJP,07:00,07:30,00:30,--,--,--,--,5,9,--,--,a,b";

// Fields 3 to 16 become the fourteen cells, with the train number and stations ending at their
// first caret. The leading number is the call's place in the reply, not its first field, so kRowD3
// fits only where D3 is the third counted call; as the second it reads "2|D3|...".
const std::string kRowT1 = "1|T1|北京|长沙|17:00|09:00|16:00|12|--|3|5|--|--|--|20";
const std::string kRowK2 = "2|K2|北京|广州|08:00|10:00|26:00|0|--|1|0|--|--|--|0";
const std::string kRowD3 = "3|D3|北京|天津|07:00|07:30|00:30|--|--|--|--|5|9|--|--";

// The rows of the cut, each as "id|cell1|...|cell14" in GBK; a table whose texts do not
// fill whole rows gives one more summary that no row matches.
std::vector<Text> RowSummaries(const TicketTable& table) {
  std::vector<Text> rows;
  for (std::size_t at = 0; at < table.cells.size(); at += kTicketTableWidth) {
    Text summary = table.cells[at];
    // The second bound keeps a part row from reading past the end: with a width of 15, a table of
    // 32 texts gives summaries from 0, 15 and 30, the last of two texts, and then the part-row
    // mark.
    for (std::size_t k = 1; k < kTicketTableWidth && at + k < table.cells.size(); ++k)
      summary += "|" + table.cells[at + k];
    rows.push_back(summary);
  }
  if (table.cells.size() % kTicketTableWidth != 0) rows.push_back("(a part row)");
  return rows;
}

// The cut for one train is the whole cut without the rows of other trains, for each train
// of the reply and for one it does not have.
void ExpectCutsOfEachTrain(const Text& reply) {
  const TicketTable whole = CutTicketTable(reply);
  std::set<Text> trains{"NOSUCH"};
  for (std::size_t at = 0; at + kTicketTableWidth <= whole.cells.size(); at += kTicketTableWidth)
    trains.insert(whole.cells[at + 1]);
  for (const Text& train : trains) {
    SCOPED_TRACE("train " + train);
    const TicketTable one = CutTicketRowsOfTrain(reply, train);
    std::vector<Text> kept;
    for (std::size_t at = 0; at + kTicketTableWidth <= whole.cells.size();
         at += kTicketTableWidth) {
      if (whole.cells[at + 1] == train)
        kept.insert(kept.end(), whole.cells.begin() + static_cast<std::ptrdiff_t>(at),
                    whole.cells.begin() + static_cast<std::ptrdiff_t>(at + kTicketTableWidth));
    }
    EXPECT_EQ(one.cells, kept);
    EXPECT_EQ(one.updateTime, whole.updateTime);
    EXPECT_EQ(one.rowCalls, whole.rowCalls);
  }
}

// The marker counts only where it begins a character: after a lead byte whose second byte
// is the marker's first, its bytes are no marker.
TEST(HasUpdateTimeMarker, FindsTheMarkerAtACharacterStart) {
  const Text marker = "本次信息更新时间为"_gbk;
  const Text lead = "\xB0";  // with the marker's first byte, one double-byte character
  struct Case {
    const char* name;
    Text reply;
    bool has;
  };
  const Case cases[] = {
      {"at the start", marker + "14:00", true},
      {"after a page's text", "<html>"_gbk + "余票"_gbk + marker + "14:00", true},
      {"none", "<html>"_gbk + "余票查询"_gbk, false},
      {"empty", "", false},
      {"cut short", marker.substr(0, marker.size() - 1), false},
      {"inside a character", "a" + lead + marker, false},
      {"inside a character, then whole", "a" + lead + marker + "x" + marker, true},
  };
  for (const Case& c : cases) EXPECT_EQ(HasUpdateTimeMarker(c.reply), c.has) << c.name;
}

TEST(CutTicketTable, Cases) {
  struct Case {
    const char* name;
    Text reply;
    std::string updateTime;
    std::vector<std::string> rows;  // RowSummaries texts, UTF-8
    int rowCalls;
  };
  const Case cases[] = {
      {"two rows", Page("14:00", Call(kT1) + Call(kK2)), "14:00", {kRowT1, kRowK2}, 2},
      {"caret ends the visible train number and stations",
       Page("", Call("1,0,Z9^Z9^1,上海^SHH^0,南京^NJH,1,2,3,4,5,6,7,8,9,10,11,x,y")),
       "",
       {"1|Z9|上海|南京|1|2|3|4|5|6|7|8|9|10|11"},
       1},
      {"fields without caret show whole",
       Page("", Call("1,0,T1,北京,长沙,1,2,3,4,5,6,7,8,9,10,11,x,y")),
       "",
       {"1|T1|北京|长沙|1|2|3|4|5|6|7|8|9|10|11"},
       1},
      {"times and seats lose ASCII and full-width blanks, stations keep theirs",
       Page(
           "",
           Call(
               "1,0, T1^x,　北京^x,长沙 ,　17:00 , 09:00,16:00　,　 12　 ,--,3,5,--,--,--,20,x,y")),
       "",
       {"1| T1|　北京|长沙 |17:00|09:00|16:00|12|--|3|5|--|--|--|20"},
       1},
      {"short call leaves a gap in the IDs",
       Page("09:30", Call(kT1) + Call("2,0,K2^K2^0,北京,广州,08:00,10:00,26:00,0,--") + Call(kD3)),
       "09:30",
       {kRowT1, kRowD3},
       3},
      {"call with seventeen fields is no row",
       Page("", Call("1,0,T1,a,b,1,2,3,4,5,6,7,8,9,10,11,x")),
       "",
       {},
       1},
      {"commented-out call after a row",
       Page("", Call(kT1) + "//" + Call(kK2) + Call(kD3)),
       "",
       {kRowT1, "2|D3|北京|天津|07:00|07:30|00:30|--|--|--|--|5|9|--|--"},
       2},
      {"commented-out call before the first row",
       Page("", "//" + Call(kK2) + Call(kT1)),
       "",
       {kRowT1},
       1},
      {"every call commented out",
       Page("12:00", "//" + Call(kT1) + "//" + Call(kK2)),
       "12:00",
       {},
       0},
      {"update time without closing quote",
       GbkFromUtf8("<script>" + Call(kT1) + "</script>本次信息更新时间为14:00"),
       "",
       {kRowT1},
       1},
      {"rows without end of script",
       GbkFromUtf8("本次信息更新时间为08:00\"" + Call(kT1)),
       "08:00",
       {},
       0},
      {"reply without markers", GbkFromUtf8("<html>服务暂停</html>"), "", {}, 0},
      {"empty reply", "", "", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TicketTable cut = CutTicketTable(c.reply);
    EXPECT_EQ(cut.updateTime, GbkFromUtf8(c.updateTime));
    EXPECT_EQ(cut.rowCalls, c.rowCalls);
    std::vector<Text> expected;
    for (const std::string& row : c.rows) expected.push_back(GbkFromUtf8(row));
    EXPECT_EQ(RowSummaries(cut), expected);
    ExpectCutsOfEachTrain(c.reply);
  }
}

TEST(CutTicketTable, CaretInsideADoubleByteCharacterIsNoCut) {
  // B1 5E is one double-byte character whose second byte is the caret's code.
  const Text station = "\xB1\x5E";
  // The first station has a caret after it and the second has none. A search by bytes would find
  // 5E inside the character and cut both down to a lone B1.
  const Text reply = "<script>parent.mygrid.addRow(\"1,0,T1^x," + station + "^ABC," + station +
                     ",1,2,3,4,5,6,7,8,9,10,11,x,y\");</script>";
  const TicketTable cut = CutTicketTable(reply);
  // Stops the test here when there is no full row, since the cells are indexed next.
  ASSERT_EQ(cut.cells.size(), kTicketTableWidth);
  EXPECT_EQ(cut.cells[2], station);
  EXPECT_EQ(cut.cells[3], station);
}

TEST(CutTicketTable, ManyRowsKeepTheirOrderAndNumbers) {
  std::string calls;
  for (int i = 1; i <= 500; ++i) {
    // The first field is "x", so the expected numbers 1 to 500 can come only from counting the
    // calls.
    calls += Call("x,0,G" + std::to_string(i) + "^G,北京,上海,1,2,3,4,5,6,7,8,9,10,11,x,y");
  }
  const TicketTable cut = CutTicketTable(Page("", calls));
  ASSERT_EQ(cut.cells.size(), 500 * kTicketTableWidth);
  EXPECT_EQ(cut.rowCalls, 500);
  for (int i = 0; i < 500; ++i) {
    // Rows lie one after another in a single flat vector, so row i starts at i times the width;
    // the size check above keeps this pointer inside it.
    const Text* row = cut.cells.data() + i * kTicketTableWidth;
    EXPECT_EQ(row[0], std::to_string(i + 1));
    EXPECT_EQ(row[1], "G" + std::to_string(i + 1));
  }
}

std::string Repeated(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

// The summary of a row whose train number is `id` and whose cells are all empty.
std::string EmptyRow(int id) {
  // RowSummaries puts a bar before each cell, so empty cells leave just the number and one bar per
  // cell.
  return std::to_string(id) + std::string(kTicketRowCells, '|');
}

// Row calls of unusual size or shape: a long run of commas, long fields, many short calls,
// calls of exactly seventeen commas, empty calls, commented-out calls inside fields and
// markers, and a comma that is the second byte of a character.
TEST(CutTicketTable, LargeAndOddlyShapedCalls) {
  const std::string commas(100000, ',');
  const std::string longTrain = Repeated("G7", 2000);
  const std::string longStation = Repeated("长沙", 3000);
  const std::string longSeat(5000, '7');
  const std::string blanks = Repeated(" 　", 500);
  std::string longFields = "1,0," + longTrain + "^x," + longStation + "^y," + longStation;
  // Every cell is kept to its first 64 bytes.
  const std::string keptStation = Repeated("长沙", 16);
  std::string longCells = "1|" + longTrain.substr(0, 64) + "|" + keptStation + "|" + keptStation;
  for (int field = 6; field <= 16; ++field) {
    longFields += "," + blanks + longSeat + blanks;
    longCells += "|" + longSeat.substr(0, 64);
  }
  longFields += ",x,y";

  std::string shortCalls;
  std::vector<Text> shortCallRows;
  for (int i = 1; i <= 300; ++i) {
    const std::string n = std::to_string(i);
    if (i % 3 == 0) {
      shortCalls += Call("x,0,G" + n + "^G,a,b,1,2,3,4,5,6,7,8,9,10,11,x,y");
      shortCallRows.push_back(GbkFromUtf8(n + "|G" + n + "|a|b|1|2|3|4|5|6|7|8|9|10|11"));
    } else {
      shortCalls += Call(std::string(i % 17, ','));  // at most 17 fields
    }
  }

  struct Case {
    const char* name;
    Text reply;
    std::vector<Text> rows;  // RowSummaries texts
    int rowCalls;
  };
  const Case cases[] = {
      {"a call of 100,000 commas shows empty cells, the next call its own",
       Page("", Call(commas) + Call(kK2)),
       {GbkFromUtf8(EmptyRow(1)), GbkFromUtf8(kRowK2)},
       2},
      {"long train number, stations and seat counts",
       Page("", Call(longFields)),
       {GbkFromUtf8(longCells)},
       1},
      {"long fields after the sixteenth are not shown",
       Page("", Call(kT1 + "," + Repeated("北京,", 20000) + std::string(100000, 'z'))),
       {GbkFromUtf8(kRowT1)},
       1},
      {"many short calls among rows", Page("", shortCalls), shortCallRows, 300},
      {"seventeen commas and nothing after them is no row",
       Page("", "parent.mygrid.addRow1,0,T1,a,b,1,2,3,4,5,6,7,8,9,10,11,x," + Call(kK2)),
       {GbkFromUtf8(kRowK2)},
       2},
      {"an empty call between two calls counts",
       Page("", Call(kT1) + "parent.mygrid.addRow" + Call(kK2)),
       {GbkFromUtf8(kRowT1), GbkFromUtf8("3" + kRowK2.substr(1))},
       3},
      {"an empty call right before the end of the script does not count",
       Page("", Call(kT1) + "parent.mygrid.addRow"),
       {GbkFromUtf8(kRowT1)},
       1},
      {"commented-out calls inside shown fields join the bytes around them",
       Page("", Call("1,0,T//parent.mygrid.addRow1^x,北//parent.mygrid.addRow京^y,长沙,"
                     "//parent.mygrid.addRow 17:00 //parent.mygrid.addRow,09:00,16:00,"
                     "1//parent.mygrid.addRow//parent.mygrid.addRow2,--,3,5,--,--,--,20,a,b")),
       {GbkFromUtf8("1|T1|北京|长沙|17:00|09:00|16:00|12|--|3|5|--|--|--|20")},
       1},
      {"a row call and the end of the script joined across commented-out calls",
       GbkFromUtf8("<script>" + Call(kT1) + "parent.mygrid.add//parent.mygrid.addRowRow(\"" + kK2 +
                   "\");</scr//parent.mygrid.addRowipt>" + Call(kD3) + "</script>"),
       {GbkFromUtf8(kRowT1), GbkFromUtf8(kRowK2)},
       2},
      {"a comma and a caret that are second bytes of characters",
       "<script>parent.mygrid.addRow(\"1,0,T1^,\xB1,^,\xB1^b,1,2,3,4,5,6,7,8,9,10,11,x,y\");"
       "</script>",
       {"1|T1|\xB1,|\xB1^b|1|2|3|4|5|6|7|8|9|10|11"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TicketTable cut = CutTicketTable(c.reply);
    EXPECT_EQ(cut.rowCalls, c.rowCalls);
    EXPECT_EQ(RowSummaries(cut), c.rows);
    ExpectCutsOfEachTrain(c.reply);
  }
}

// The update time and every cell are kept to 64 bytes, never ending in half a character.
TEST(CutTicketTable, TextsOfTheServiceAreKeptTo64Bytes) {
  const std::string at64(64, '1');
  const std::string at65(65, '2');
  const std::string straddling = std::string(63, '3') + "长";  // its second byte is the 65th
  const std::string station = Repeated("北京", 20);
  struct Case {
    const char* name;
    std::string updateTime, train, seat;
    std::string keptUpdateTime, keptTrain, keptSeat;
  };
  const Case cases[] = {
      {"64 bytes are kept whole", at64, at64, at64, at64, at64, at64},
      {"65 bytes lose the last", at65, at65, at65, at65.substr(0, 64), at65.substr(0, 64),
       at65.substr(0, 64)},
      {"a character across the bound goes whole", straddling, straddling, straddling,
       straddling.substr(0, 63), straddling.substr(0, 63), straddling.substr(0, 63)},
      {"megabytes", std::string(4 << 20, '9'), std::string(4 << 20, 'G'), std::string(4 << 20, '7'),
       std::string(64, '9'), std::string(64, 'G'), std::string(64, '7')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string row = "1,0," + c.train + "^x," + station + "," + station +
                            ",17:00,09:00,16:00," + c.seat + ",--,--,--,--,--,--,--,x,y";
    const TicketTable cut = CutTicketTable(Page(c.updateTime, Call(row)));
    EXPECT_EQ(cut.updateTime, GbkFromUtf8(c.keptUpdateTime));
    EXPECT_EQ(RowSummaries(cut),
              std::vector<Text>{GbkFromUtf8("1|" + c.keptTrain + "|" + Repeated("北京", 16) + "|" +
                                            Repeated("北京", 16) + "|17:00|09:00|16:00|" +
                                            c.keptSeat + "|--|--|--|--|--|--|--")});
  }
}

TEST(TicketInformationLine, ByteForByte) {
  struct Case {
    int year;
    // Month and day are joined to the year as they stand, without padding: 2026, "0" and "0" give
    // 202600, not an eight-digit date.
    Text month, day, departure, arrival;
    int rowCalls;
    std::string line;
  };
  const Case cases[] = {
      {2010, "02", "01", "北京"_gbk, "上海"_gbk, 12,
       "日期：20100201；北京→上海列车过路车余票信息12条："},
      {2027, "12", "25", "长沙"_gbk, "广州"_gbk, 0,
       "日期：20271225；长沙→广州列车过路车余票信息0条："},
      {2026, "0", "0", "", "", 3, "日期：202600；→列车过路车余票信息3条："},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Only the expected line is converted here; the stations are handed over in GBK, as the
    // function's result is compared in GBK byte by byte.
    EXPECT_EQ(TicketInformationLine(c.year, c.month, c.day, c.departure, c.arrival, c.rowCalls),
              GbkFromUtf8(c.line));
  }
}

}  // namespace
