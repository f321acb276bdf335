// The result table's own rules without a window: the order of each kind of column, its
// stability and reversal, which column sorts how, the copied text, and the command line.
#include <gtest/gtest.h>

#include <QProcess>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "window/layout.h"
#include "window/result_table.h"

namespace {

// The cells in the order SortedRowOrder gives them.
std::vector<Text> Sorted(const std::vector<Text>& cells, CellOrder order, bool descending) {
  // SortedRowOrder returns row indices, not cells, so they are looked up here: for "10", "2"
  // sorted as numbers it gives 1, 0, which reads back as "2", "10".
  std::vector<Text> sorted;
  for (const int row : SortedRowOrder(cells, order, descending)) sorted.push_back(cells[row]);
  return sorted;
}

TEST(ResultOrderTest, EachKindOfColumnSortsItsCellsAsATravellerReadsThem) {
  struct Case {
    const char* what;
    CellOrder order;
    std::vector<Text> cells;
    // The order without reversal, which need not mean rising values: ticket counts begin with "有"
    // and then run from high to low. Empty cells come last here and so first when descending.
    std::vector<Text> ascending;
  };
  const Case cases[] = {
      {"train numbers: letters, then the number, then the rest",
       CellOrder::TrainNumber,
       {"K1", "D311", "G7", "D31", "1461", "D5", "T110/T111", "T110", "", "Z13"},
       {"1461", "D5", "D31", "D311", "G7", "K1", "T110", "T110/T111", "Z13", ""}},
      {"train numbers of no recognised form follow, in byte order",
       CellOrder::TrainNumber,
       {"K2", "abc", "?", "K10"},
       {"K2", "K10", "?", "abc"}},
      {"times of day as times",
       CellOrder::Clock,
       {"21:05", "7:30", "07:05", "", "00:00", "12:60x", "10:00"},
       {"00:00", "07:05", "7:30", "10:00", "21:05", "12:60x", ""}},
      {"travel times of a day and more",
       CellOrder::Clock,
       {"25:10", "04:59", "100:00", "5:00", "24:00"},
       {"04:59", "5:00", "24:00", "25:10", "100:00"}},
      {"counts: 有, the numbers high to low, then the service's words, empty last",
       CellOrder::TicketCount,
       {"3", "--", "无"_gbk, "", "有"_gbk, "120", "*", "0", "12", "9"},
       {"有"_gbk, "120", "12", "9", "3", "0", "无"_gbk, "--", "*", ""}},
      {"counts with other words after the words the service uses",
       CellOrder::TicketCount,
       {"少量"_gbk, "5", "--", "x"},
       {"5", "--", "x", "少量"_gbk}},
      {"row numbers as numbers",
       CellOrder::Number,
       {"10", "2", "1", "", "33"},
       {"1", "2", "10", "33", ""}},
      {"station names in byte order",
       CellOrder::Bytes,
       {"上海"_gbk, "北京"_gbk, "", "天津"_gbk, "上海虹桥"_gbk},
       {"北京"_gbk, "上海"_gbk, "上海虹桥"_gbk, "天津"_gbk, ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Sorted(c.cells, c.order, false), c.ascending);
    // The exact reverse is the right expectation only while no two cells of a case compare the
    // same, because equal cells keep their row order in both directions. Cases with such cells
    // belong in the next test.
    const std::vector<Text> descending(c.ascending.rbegin(), c.ascending.rend());
    EXPECT_EQ(Sorted(c.cells, c.order, true), descending);
  }
}

TEST(ResultOrderTest, RowsThatCompareTheSameKeepTheirOrderEitherWay) {
  // Rows 0, 2 and 4 say "有", rows 1 and 3 "--".
  const std::vector<Text> cells = {"有"_gbk, "--", "有"_gbk, "--", "有"_gbk, "5"};
  EXPECT_EQ(SortedRowOrder(cells, CellOrder::TicketCount, false),
            (std::vector<int>{0, 2, 4, 5, 1, 3}));
  // The groups change places but the rows within each do not. Simply reversing the ascending
  // result would give 3, 1, 5, 4, 2, 0 instead.
  EXPECT_EQ(SortedRowOrder(cells, CellOrder::TicketCount, true),
            (std::vector<int>{1, 3, 5, 0, 2, 4}));
  // Times written two ways are the same time.
  EXPECT_EQ(SortedRowOrder({"7:05", "07:05", "6:00"}, CellOrder::Clock, false),
            (std::vector<int>{2, 0, 1}));
  EXPECT_TRUE(SortedRowOrder({}, CellOrder::Bytes, false).empty());
}

TEST(ResultOrderTest, EachColumnOfTheResultTableHasItsOrder) {
  // The position in this list is the column number: 0 is sorted as a number, 1 as a train number,
  // 2 and 3 by bytes, 4 to 6 as times and 7 to 14 as ticket counts.
  const std::vector<CellOrder> expected = {
      CellOrder::Number,      CellOrder::TrainNumber, CellOrder::Bytes,
      CellOrder::Bytes,       CellOrder::Clock,       CellOrder::Clock,
      CellOrder::Clock,       CellOrder::TicketCount, CellOrder::TicketCount,
      CellOrder::TicketCount, CellOrder::TicketCount, CellOrder::TicketCount,
      CellOrder::TicketCount, CellOrder::TicketCount, CellOrder::TicketCount,
  };
  for (std::size_t column = 0; column < expected.size(); ++column) {
    EXPECT_EQ(ResultColumnOrder(static_cast<int>(column)), expected[column]) << column;
  }
}

// Rows moved in place: row i becomes the row that was at order[i], each row's cells moving
// together; an order that does not name every row once changes nothing.
TEST(ResultOrderTest, RowsArePutInOrderInPlace) {
  // Rows of three cells: "r<row>c<column>".
  const auto table = [](int rows) {
    // Cells lie row after row in one flat vector, so the cell at a row and column has index row *
    // 3 + column. Each text names its origin, which shows a cell parted from its row.
    std::vector<Text> cells;
    for (int row = 0; row < rows; ++row)
      for (int column = 0; column < 3; ++column)
        cells.push_back("r" + std::to_string(row) + "c" + std::to_string(column));
    return cells;
  };
  std::vector<int> shuffled(40);
  // 17 and 40 have no common factor, so each row from 0 to 39 comes up once: 5, 22, 39, 16 and so
  // on. A factor such as 15 would repeat rows and make the order invalid.
  for (int i = 0; i < 40; ++i) shuffled[i] = (i * 17 + 5) % 40;  // one permutation of 40
  struct Case {
    const char* what;
    int rows;
    std::vector<int> order;
    // Whether the order is valid and therefore applied; when false, the cells must come back
    // untouched.
    bool moves;
  };
  const Case cases[] = {
      {"the same order", 4, {0, 1, 2, 3}, true},
      {"reversed", 5, {4, 3, 2, 1, 0}, true},
      {"one cycle through every row", 4, {1, 2, 3, 0}, true},
      {"two cycles and a row that stays", 5, {1, 0, 2, 4, 3}, true},
      {"forty rows", 40, shuffled, true},
      {"one row", 1, {0}, true},
      {"no rows", 0, {}, true},
      {"a row named twice", 3, {0, 0, 2}, false},
      {"a row past the end", 3, {0, 1, 3}, false},
      {"a negative row", 3, {0, -1, 2}, false},
      {"too few rows named", 3, {1, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Text> before = table(c.rows);
    std::vector<Text> expected = before;
    // Invalid orders must not reach the loop below, since an entry such as -1 or 3 would index
    // outside the three rows of the copy.
    if (c.moves) {
      // An entry names the row to take from, not the row to move to. With 1, 2, 3, 0 the first row
      // becomes r1 and the last r0; read the other way round, the first would become r3. Orders
      // that are their own inverse, such as the reversed one, cannot tell the two readings apart.
      for (std::size_t row = 0; row < c.order.size(); ++row)
        for (std::size_t column = 0; column < 3; ++column)
          expected[row * 3 + column] = before[static_cast<std::size_t>(c.order[row]) * 3 + column];
    }
    std::vector<Text> cells = before;
    PutRowsInOrder(cells, 3, c.order);
    EXPECT_EQ(cells, expected);
  }
  // Cells that do not make whole rows of the width are left as they are.
  std::vector<Text> ragged = {"a", "b", "c", "d"};
  PutRowsInOrder(ragged, 3, {0});
  EXPECT_EQ(ragged, (std::vector<Text>{"a", "b", "c", "d"}));
}

TEST(ResultCopyTest, RowsBecomeTabSeparatedLinesUnderTheirTitles) {
  // Each line ends in a line feed, the last one included, and an empty cell still takes its place,
  // leaving two tabs side by side after the "3".
  EXPECT_EQ(
      TabSeparatedRows({"ID", "车次"_gbk, "硬座"_gbk}, {{"1", "T1", "有"_gbk}, {"3", "", "--"}}),
      "ID\t车次\t硬座\n1\tT1\t有\n3\t\t--\n"_gbk);
  // Without rows the title line remains.
  EXPECT_EQ(TabSeparatedRows({"ID"}, {}), "ID\n");
}

TEST(CommandLineTest, HelpAndVersionAnswerAndEveryOtherArgumentIsLeftAlone) {
  struct Case {
    std::vector<const char*> arguments;
    // No value means that the arguments hold nothing to answer.
    std::optional<Text> answer;
  };
  const Text version = "Quenlor " + ProgramVersion() + "\n";
  // The first recognised option decides, so "--version" before "--help" gives the version. Options
  // may follow others but must match whole: "--versions" gets no answer.
  const Case cases[] = {
      {{"quenlor"}, std::nullopt},
      {{"quenlor", "-platform", "offscreen"}, std::nullopt},
      {{"quenlor", "--version"}, version},
      {{"quenlor", "-platform", "xcb", "--help"}, HelpText()},
      {{"quenlor", "--version", "--help"}, version},
      {{"quenlor", "--versions"}, std::nullopt},
      {{"quenlor", "/?"}, std::nullopt},  // the Windows build's help, a file name here
  };
  for (const Case& c : cases) {
    // The vector has no null pointer after its last argument, unlike the array that main receives,
    // so the count alone marks the end.
    EXPECT_EQ(CommandLineAnswer(static_cast<int>(c.arguments.size()), c.arguments.data()), c.answer)
        << c.arguments.back();
  }
  EXPECT_NE(HelpText().find("--version"), Text::npos);
  EXPECT_NE(HelpText().find("--help"), Text::npos);
  EXPECT_NE(HelpText().find("quenlor(1)"), Text::npos);
  EXPECT_FALSE(ProgramVersion().empty());
}

// The program itself answers on its standard output and ends, without a window (the
// test's display is none).
TEST(CommandLineTest, TheProgramPrintsItsAnswerAndEnds) {
  for (const char* option : {"--help", "--version"}) {
    QProcess program;
    // Starts from the full environment so that the program still finds what it needs to run, then
    // drops the variables through which Qt could find a display or be told its platform.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QUENLOR_PROGRAM_PATH), {QString::fromLatin1(option)});
    // Stops the test here on failure, because the exit status and output mean nothing for a
    // program that did not start or is still running after 20 seconds.
    ASSERT_TRUE(program.waitForFinished(20000)) << option;
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << option;
    EXPECT_EQ(program.exitCode(), 0) << option;
    const std::string printed = program.readAllStandardOutput().toStdString();
    // The expected text comes from the same function called in this process, with the program name
    // and the option as its two arguments. The temporary vector lives until the whole comparison
    // is done, so its pointer stays valid during the call.
    EXPECT_EQ(printed, *CommandLineAnswer(2, std::vector<const char*>{"quenlor", option}.data()))
        << option;
  }
}

}  // namespace
