// The watched trains kept between runs, in a file beside the settings file: each running
// watch's train, the stations of its row, its travel day, the form it was asked with and
// what it waits for. Written whole at each change the user makes, read at start.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "watch/watch_schedule.h"

// The largest kept file read.
constexpr std::size_t kLargestKeptFile = 64 * 1024;

// The file's name in the settings folder.
extern const char* const kWatchesFileName;

// The text of the file for the running watches of `board`, in board order.
std::string WatchesText(const WatchBoard& board);

// What a reading of the file found: the watches in it, or one message (in English, as the
// settings' messages are) saying why none were taken.
struct KeptWatches {
  std::vector<WatchedTrain> watches;
  std::string problem;  // empty when the file was missing or taken
};

// The watches of a file's text (state kNotAsked, no ids, no due time, nothing known of
// their counts); a text that is not such a file, a damaged one and one of more than
// kMostWatches watches give a problem and no watches.
KeptWatches ParseWatchesText(const std::string& bytes);

// Reads the file at `path`: a missing file is no watches and no problem; one that is no
// regular file, larger than 64 KiB or unreadable gives a problem, as ParseWatchesText's
// do, each starting with the path.
KeptWatches ReadWatchesFile(const std::string& path);
// Writes `board`'s running watches to `path` atomically; false when it could not.
bool WriteWatchesFile(const std::string& path, const WatchBoard& board);
