// The texts of a service's answers that the window shows (the update time, every cell of
// the result list, every station name and train entry of a list) are kept to a length no
// real answer reaches, where they enter the program. A real update time has 19 bytes, a
// station name a few characters, a train entry about thirty bytes; a hostile or broken
// service may send megabytes, which no control could show anyway.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/text.h"

// The most bytes kept of one text of a service's answer.
constexpr std::size_t kLongestServiceText = 64;

// The kinds of text that are bounded, each told once when it is cut.
enum class ServiceTextKind { kUpdateTime, kCell, kListItem };

// `text` as the program keeps it: the whole text when it has at most kLongestServiceText
// bytes, otherwise its longest head of at most that many bytes that ends at the end of a
// character. The first cut of each kind in a run is told on standard error.
Text BoundedServiceText(std::string_view text, ServiceTextKind kind);
