/*
 * Sorts indices by top, cuts them into lines and sorts each line by left.
 */
#include "platform/common/reading_order.h"

#include <algorithm>
#include <numeric>

std::vector<std::size_t> ReadingOrder(const std::vector<ReadingPlace>& places, int lineHeight) {
  std::vector<std::size_t> order(places.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return places[a].top < places[b].top; });
  // Cut the places, top first, into lines; then each line from the left.
  for (std::size_t begin = 0; begin < order.size();) {
    // Measured from the line's first place, so a line cannot creep down: at lineHeight 10, tops 0,
    // 6, 12 split into 0, 6 and 12.
    const int lineTop = places[order[begin]].top;
    // Taking one place unconditionally ends the loop even at lineHeight 0.
    std::size_t end = begin + 1;
    while (end < order.size() && places[order[end]].top < lineTop + lineHeight) ++end;
    std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(begin),
                     order.begin() + static_cast<std::ptrdiff_t>(end),
                     [&](std::size_t a, std::size_t b) { return places[a].left < places[b].left; });
    begin = end;
  }
  return order;
}
