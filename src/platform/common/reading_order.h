// The order in which a screen reader meets the controls that share a parent: line by
// line from the top, each line from left to right, as the window reads.
#pragma once

#include <cstddef>
#include <vector>

struct ReadingPlace {
  int left = 0;
  int top = 0;
};

// The indices of `places` in reading order. A place whose top lies less than `lineHeight`
// below the top of the first place of a line belongs to that line (boxes standing in the
// blanks of a caption sit a few pixels lower than its text). Places on one line keep
// their left-to-right order; equal places keep the order given.
std::vector<std::size_t> ReadingOrder(const std::vector<ReadingPlace>& places, int lineHeight);
