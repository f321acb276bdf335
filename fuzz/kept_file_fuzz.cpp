// Fuzzes the reading of the files kept between runs. An input whose first byte is even is
// read as the watches file, one whose first byte is odd as the form file, the rest of it
// put after the file's first line. The laws: a text is taken whole or not at all (a problem
// and no watches, or no problem), at most ten watches are taken, each waits for 1 to 9
// tickets, and what is taken, written again and read back, gives the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "check.h"
#include "keep/form_file.h"
#include "keep/watch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool watches = data[0] % 2 == 0;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if (watches) {
    const KeptWatches read = ParseWatchesText("Quenlor watches 1\n" + rest);
    FUZZ_CHECK(read.problem.empty() || read.watches.empty());
    FUZZ_CHECK(read.watches.size() <= kMostWatches);
    if (!read.problem.empty()) return 0;
    WatchBoard board;
    for (const WatchedTrain& watch : read.watches) {
      FUZZ_CHECK(watch.wish.least >= kFewestWatchedTickets);
      FUZZ_CHECK(watch.wish.least <= kMostWatchedTickets);
      FUZZ_CHECK(!watch.trainCode.empty());
      board.watches.push_back(watch);
    }
    const std::string written = WatchesText(board);
    const KeptWatches again = ParseWatchesText(written);
    FUZZ_CHECK(again.problem.empty());
    FUZZ_CHECK(again.watches.size() == read.watches.size());
    WatchBoard second;
    second.watches = again.watches;
    FUZZ_CHECK(WatchesText(second) == written);
  } else {
    const ReadForm read = ParseFormText("Quenlor form 1\n" + rest);
    FUZZ_CHECK(read.problem.empty() == read.kept.has_value());
    if (!read.kept) return 0;
    FUZZ_CHECK(read.kept->recentStations.size() <= kRecentStations);
    const std::string written = FormText(*read.kept);
    const ReadForm again = ParseFormText(written);
    FUZZ_CHECK(again.kept.has_value());
    FUZZ_CHECK(FormText(*again.kept) == written);
  }
  return 0;
}
