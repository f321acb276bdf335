// The files kept between runs beside the settings file: the watched trains and the last
// form written and read back, every kind of file that is not taken, the write that stops
// before its rename, and the rules of the remembered form (the day, the stations used last).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "keep/form_file.h"
#include "keep/kept_text.h"
#include "keep/watch_file.h"
#include "platform/kept_file.h"
#include "support/kept_folder.h"
#include "support/watch_fixtures.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

namespace fs = std::filesystem;

// Reads in binary so that line ends and zero bytes come back exactly as stored, which the
// byte-for-byte comparisons below need. A file that can't be opened gives an empty string, the
// same as an empty file.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held before. The stream is a temporary, so it is flushed and closed
// at the end of the statement, and a read straight after the call sees all the bytes.
void Spill(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A board of `count` watches, each of its own train, the first with stations that need
// escaping and a wish of its own.
WatchBoard Board(std::size_t count) {
  WatchBoard board;
  for (std::size_t i = 0; i < count; ++i) {
    // The day runs from "01" to "09" and then starts again, so the leading zero always gives two
    // digits: watch 0 has "01", and watch 9 has "01" once more. The watches are told apart by
    // their train code, not by their day.
    const std::string day = "0" + std::to_string(1 + i % 9);
    TicketQueryForm form = WatchedForm("03", day.c_str());
    form.year = 2011;
    form.passengerType = i % 2 == 0 ? "00" : "0X";
    form.stopKinds = {false, false, true, false, false};
    form.classes = {false, true, false, true, false, false, true};
    const std::string code = "K" + std::to_string(100 + i);
    WatchedTrain watch =
        NewWatch(form, WatchedRow(code.c_str(), {"0", "--", "无", "5"}), {2011, 2, 1}, 0, 300, 0.5);
    // Only the first watch is altered. Its line then ends in a least count of 4 while the second,
    // with the wish NewWatch gave it, ends in 1, which lets the damage cases aim at one line or
    // the other.
    if (i == 0) {
      watch.form.departure = "北京\t西\\南\n"_gbk;
      watch.departure = "北京西"_gbk;
      SetWatchWish(watch, {{false, true, false, false, false, false, false, true}, 4});
    }
    // A false result means the board took the watch. The watch is moved from here, so nothing may
    // read it after this call.
    EXPECT_FALSE(AddWatch(board, std::move(watch)));
  }
  return board;
}

class KeptFilesTest : public testing::Test {
 protected:
  // The gate is set through a free function and outlives the fixture, so it is cleared here even
  // when a test stops early at a failed ASSERT. A gate left behind would also point at a local
  // variable of the test that set it.
  void TearDown() override { SetKeptFileRenameGateForTesting(nullptr); }
  fs::path folder() const { return fs::path(TestKeptFolder()) / "quenlor"; }
  std::string watchesPath() const { return KeptFilePath(kWatchesFileName); }
  std::string formPath() const { return KeptFilePath(kFormFileName); }
};

TEST_F(KeptFilesTest, TheFilesLieBesideTheSettingsFile) {
  EXPECT_EQ(fs::path(watchesPath()).parent_path(), folder());
  EXPECT_EQ(fs::path(formPath()).parent_path(), folder());
  EXPECT_NE(watchesPath(), formPath());
}

TEST_F(KeptFilesTest, WatchesAreWrittenAndReadBackWithWhatTheyWaitFor) {
  // The folder does not exist yet: the write makes it.
  ASSERT_FALSE(fs::exists(folder()));
  WatchBoard board = Board(3);
  // The ended watch is the last one, so the two that are kept still have the same index in the
  // board and in what is read back. Ending an earlier one would break the pairing in the loop
  // below.
  EndWatch(board, 2);  // an ended watch is not kept
  ASSERT_TRUE(WriteWatchesFile(watchesPath(), board));
  const KeptWatches read = ReadWatchesFile(watchesPath());
  EXPECT_EQ(read.problem, "");
  ASSERT_EQ(read.watches.size(), 2u);
  for (std::size_t i = 0; i < read.watches.size(); ++i) {
    SCOPED_TRACE(i);
    const WatchedTrain& kept = read.watches[i];
    const WatchedTrain& was = board.watches[i];
    EXPECT_EQ(kept.trainCode, was.trainCode);
    EXPECT_EQ(kept.departure, was.departure);
    EXPECT_EQ(kept.arrival, was.arrival);
    EXPECT_EQ(kept.travelDay.year, was.travelDay.year);
    EXPECT_EQ(kept.travelDay.month, was.travelDay.month);
    EXPECT_EQ(kept.travelDay.day, was.travelDay.day);
    EXPECT_EQ(kept.wish.classes, was.wish.classes);
    EXPECT_EQ(kept.wish.least, was.wish.least);
    // The state is not carried over: a restored watch starts as one that has not been asked about
    // yet.
    EXPECT_EQ(kept.state, WatchState::kNotAsked);
    // The request it sends is the one it sent before.
    EXPECT_EQ(WatchQueryBody(kept), WatchQueryBody(was));
  }
  // The watch and its form each hold a departure, and for the first watch they differ, so the
  // loop's check of one says nothing about the other.
  EXPECT_EQ(read.watches[0].form.departure, "北京\t西\\南\n"_gbk);
  EXPECT_EQ(read.watches[0].wish.least, 4);
  // The wish of a new watch: the classes sold out in its row (0 and 无), not "--" nor 5.
  EXPECT_EQ(read.watches[1].wish.classes,
            (std::array<bool, kWatchedClassCount>{true, false, true, false}));
  // Four flags are given for the four seat texts "0", "--", "无", "5"; the remaining elements of
  // the array are false.
  EXPECT_EQ(read.watches[1].wish.least, 1);
  // One line per watch after the first, none holding a raw tab inside a field.
  const std::string text = Slurp(watchesPath());
  // Three line ends are the first line plus two watches. The first watch's departure contains a
  // line end of its own, which would make four if it were written raw.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
  EXPECT_NE(text.find("\\x09"), std::string::npos) << text;
}

TEST_F(KeptFilesTest, AFileThatIsNotTakenGivesOneProblemAndNoWatches) {
  const std::string good = WatchesText(Board(2));
  const std::size_t secondLine = good.find('\n') + 1;
  const auto replaced = [&](const std::string& what, const std::string& with) {
    std::string text = good;
    // Changes the first match only. If the text is not found, the position is npos and replace
    // throws, so a case can't quietly run on undamaged bytes after a change of the format.
    text.replace(text.find(what, secondLine), what.size(), with);
    return text;
  };
  const struct {
    const char* name;
    std::string bytes;
    const char* problem;  // a part of the message
  } cases[] = {
      {"an empty file", "", "not a watches file"},
      {"another program's file", "[hosts]\nticket = 127.0.0.1\n", "not a watches file"},
      {"a later version's file", "Quenlor watches 2\n", "not a watches file"},
      {"the last line cut short", good.substr(0, good.size() - 1), "line 3 is damaged"},
      {"a field short", replaced("\t1\n", "\n"), "line 3 is damaged"},
      {"a field too many", replaced("\t1\n", "\t1\tx\n"), "line 3 is damaged"},
      {"a count of 0", replaced("\t1\n", "\t0\n"), "line 3 is damaged"},
      {"a count of 10", replaced("\t4\n", "\t10\n"), "line 2 is damaged"},
      {"a class that is not 0 or 1", replaced("\t01000001\t", "\t01000002\t"), "line 2 is damaged"},
      {"too few classes", replaced("\t01000001\t", "\t0100000\t"), "line 2 is damaged"},
      {"month 13", replaced("\t03\t", "\t13\t"), "line 2 is damaged"},
      {"a day that is no date", replaced("2011-03-01", "2011-3-1"), "line 2 is damaged"},
      {"an unknown passenger type", replaced("\t0X\t", "\t0Y\t"), "line 3 is damaged"},
      {"no train", replaced("\tK100\t", "\t\t"), "line 2 is damaged"},
      {"a broken escape", replaced("\\x09", "\\x9"), "line 2 is damaged"},
      {"a zero byte",
       replaced("K101", std::string("K1\0"
                                    "1",
                                    4)),
       "line 3 is damaged"},
      {"more than ten watches",
       WatchesText(Board(10)) + good.substr(good.rfind('\n', good.size() - 2) + 1),
       "more than 10 watches"},
      {"larger than 64 KiB", good + std::string(64 * 1024, '#'), "larger than 64 KiB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Spill(watchesPath(), c.bytes);
    const KeptWatches read = ReadWatchesFile(watchesPath());
    EXPECT_TRUE(read.watches.empty());
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // message opens with the path.
    EXPECT_EQ(read.problem.rfind(watchesPath() + ": ", 0), 0u) << read.problem;
    EXPECT_NE(read.problem.find(c.problem), std::string::npos) << read.problem;
    EXPECT_NE(read.problem.find("no watches are restored"), std::string::npos) << read.problem;
    // Reading never changes the file.
    EXPECT_EQ(Slurp(watchesPath()), c.bytes);
  }
  // Not a file at all.
  fs::remove(watchesPath());
  fs::create_directories(watchesPath());
  EXPECT_NE(ReadWatchesFile(watchesPath()).problem.find("not a regular file"), std::string::npos);
  // The name must be free again: mkfifo fails on an existing one, and the check for a missing file
  // needs it gone too.
  fs::remove(watchesPath());
#ifndef _WIN32
  // A FIFO with no writer: refused without waiting on it.
  ASSERT_EQ(mkfifo(watchesPath().c_str(), 0600), 0);
  EXPECT_NE(ReadWatchesFile(watchesPath()).problem.find("not a regular file"), std::string::npos);
  fs::remove(watchesPath());
#endif
  // A missing file is no watches and no problem; so is a file of no watches.
  EXPECT_EQ(ReadWatchesFile(watchesPath()).problem, "");
  Spill(watchesPath(), WatchesText(WatchBoard{}));
  // Unlike the empty file refused above, this one has the opening line, and that alone makes it
  // valid.
  const KeptWatches none = ReadWatchesFile(watchesPath());
  EXPECT_EQ(none.problem, "");
  EXPECT_TRUE(none.watches.empty());
  // Ten watches are taken.
  Spill(watchesPath(), WatchesText(Board(10)));
  EXPECT_EQ(ReadWatchesFile(watchesPath()).watches.size(), 10u);
}

TEST_F(KeptFilesTest, AWriteStoppedBeforeItsRenameLeavesTheOldFile) {
  ASSERT_TRUE(WriteWatchesFile(watchesPath(), Board(1)));
  const std::string old = Slurp(watchesPath());
  int asked = 0;
  SetKeptFileRenameGateForTesting([&] {
    ++asked;
    return false;
  });
  EXPECT_FALSE(WriteWatchesFile(watchesPath(), Board(3)));
  // Shows that the write got as far as the rename and was stopped there, and did not fail earlier
  // for another reason.
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Slurp(watchesPath()), old);
  EXPECT_EQ(ReadWatchesFile(watchesPath()).watches.size(), 1u);
  // The next write goes through, over what the stopped one left behind.
  SetKeptFileRenameGateForTesting(nullptr);
  ASSERT_TRUE(WriteWatchesFile(watchesPath(), Board(3)));
  EXPECT_EQ(ReadWatchesFile(watchesPath()).watches.size(), 3u);
  // Nothing but the file itself stays in the folder.
  std::vector<std::string> names;
  // Lists everything in the folder, so a leftover of the stopped write under any name would make
  // the comparison below fail.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{kWatchesFileName});
}

TEST_F(KeptFilesTest, TheFormIsWrittenAndReadBackAndABadOneIsNotTaken) {
  KeptForm kept;
  kept.form = WatchedForm("12", "31");
  kept.form.year = 2010;
  kept.form.stopKinds = {false, false, false, false, true};
  kept.form.classes = {false, true, true, false, false, false, false};
  kept.form.trainEntry = "T109";  // not kept
  kept.recentStations = {"上海"_gbk, "北京"_gbk, "a\\b"_gbk};
  ASSERT_TRUE(WriteFormFile(formPath(), kept));
  const ReadForm read = ReadFormFile(formPath());
  EXPECT_EQ(read.problem, "");
  // Has to be an ASSERT: the lines below dereference the kept form, which is not there when the
  // file is refused.
  ASSERT_TRUE(read.kept);
  EXPECT_EQ(read.kept->form.year, 2010);
  EXPECT_EQ(read.kept->form.month, "12");
  EXPECT_EQ(read.kept->form.day, "31");
  EXPECT_EQ(read.kept->form.departure, "北京"_gbk);
  EXPECT_EQ(read.kept->form.arrival, "上海"_gbk);
  EXPECT_EQ(read.kept->form.stopKinds, kept.form.stopKinds);
  EXPECT_EQ(read.kept->form.classes, kept.form.classes);
  EXPECT_EQ(read.kept->form.trainEntry, "");
  EXPECT_EQ(read.kept->recentStations, kept.recentStations);

  const std::string good = FormText(kept);
  // The handwritten form lines hold year, month, day, departure, arrival, five stop kinds and
  // seven classes, separated by tabs. Apart from the fault each is named for, they are meant to be
  // well formed, so keep them in step with the format, or they will be refused for the wrong
  // reason.
  const struct {
    const char* name;
    std::string bytes;
  } bad[] = {
      {"the watches' file", WatchesText(Board(1))},
      {"no form line", "Quenlor form 1\n"},
      {"a month of 00", "Quenlor form 1\nform\t2010\t00\t31\ta\tb\t10000\t1111111\n"},
      {"six recent stations",
       "Quenlor form 1\nform\t2010\t01\t31\ta\tb\t10000\t1111111\n"
       "recent\ta\tb\tc\td\te\tf\n"},
      {"the last line cut short", good.substr(0, good.size() - 1)},
      {"larger than 64 KiB", good + std::string(64 * 1024 + 1, '#')},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.name);
    Spill(formPath(), c.bytes);
    const ReadForm form = ReadFormFile(formPath());
    EXPECT_FALSE(form.kept);
    EXPECT_EQ(form.problem.rfind(formPath() + ": ", 0), 0u) << form.problem;
  }
}

TEST_F(KeptFilesTest, TheKeptDayStandsUnlessItHasPassed) {
  const LocalDate today{2011, 3, 15};
  // The whole date is compared, not its parts: 2010-12-31 has passed although its month and day
  // are later than today's, and 2012-01-02 stands although they are earlier. 2012-02-29 stands
  // because 2012 is a leap year.
  const struct {
    int year;
    const char* month;
    const char* day;
    LocalDate expected;
  } cases[] = {
      {2011, "03", "15", {2011, 3, 15}}, {2011, "03", "16", {2011, 3, 16}},
      {2012, "01", "02", {2012, 1, 2}},  {2011, "03", "14", today},
      {2010, "12", "31", today},         {0, "04", "01", today},  // a day of no known year
      {2011, "02", "29", today},         {2012, "02", "29", {2012, 2, 29}},
  };
  for (const auto& c : cases) {
    TicketQueryForm form;
    form.year = c.year;
    form.month = c.month;
    form.day = c.day;
    const LocalDate day = KeptTravelDay(form, today);
    EXPECT_EQ(day.year, c.expected.year) << c.year << c.month << c.day;
    EXPECT_EQ(day.month, c.expected.month) << c.year << c.month << c.day;
    EXPECT_EQ(day.day, c.expected.day) << c.year << c.month << c.day;
  }
}

TEST_F(KeptFilesTest, TheStationsUsedLastAreFiveNewestFirstAndNoneTwice) {
  // Using a station again moves it to the front: after a to e the list is e d c b a, and a second
  // a gives a e d c b with nothing dropped. A sixth different station pushes out the oldest, and
  // an empty name is ignored.
  const struct {
    std::vector<const char*> used;
    std::vector<const char*> expected;
  } cases[] = {
      {{"北京", "上海"}, {"上海", "北京"}},
      {{"北京", "上海", "北京"}, {"北京", "上海"}},
      {{"a", "b", "c", "d", "e", "f"}, {"f", "e", "d", "c", "b"}},
      {{"a", "", "b"}, {"b", "a"}},
      {{"a", "b", "c", "d", "e", "a"}, {"a", "e", "d", "c", "b"}},
  };
  for (const auto& c : cases) {
    std::vector<Text> recent;
    for (const char* station : c.used) UseRecentStation(recent, GbkFromUtf8(station));
    std::vector<Text> expected;
    for (const char* station : c.expected) expected.push_back(GbkFromUtf8(station));
    EXPECT_EQ(recent, expected) << c.used.size();
  }
}

}  // namespace
