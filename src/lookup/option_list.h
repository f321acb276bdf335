// Reading the "<complete>" option-list replies of the autocomplete service: the
// station names of a station-name lookup and the train entries of a train list.
#pragma once

#include <vector>

#include "platform/text.h"

// The items of an option-list reply (GBK text, already converted from UTF-8), in the
// order of the reply. The list is what stands after the first "<complete>" up to the
// next "</complete>"; every piece of it that ends in "/option>" gives one item, the
// text after the piece's first ">" up to the next "<" (empty when either is missing).
// Whatever follows the last "/option>" is never an item. No items when either
// "<complete>" marker is missing. Every item is kept to kLongestServiceText bytes (see
// BoundedServiceText).
std::vector<Text> OptionListItems(const Text& reply);
