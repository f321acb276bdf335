#include "net/service_bounds.h"

#include <array>
#include <atomic>
#include <string>

#include "platform/log_line.h"

namespace {

const char* NameOf(ServiceTextKind kind) {
  switch (kind) {
    case ServiceTextKind::kUpdateTime:
      return "an update time";
    case ServiceTextKind::kCell:
      return "a cell of a row";
    case ServiceTextKind::kListItem:
      return "an item of a list";
  }
  return "a text";
}

std::array<std::atomic<bool>, 3> told{};

// One line for the first cut of `kind`; a service that sends such texts in every answer
// does not fill the terminal.
void TellCut(ServiceTextKind kind, std::size_t length) {
  if (told[static_cast<std::size_t>(kind)].exchange(true)) return;
  WriteLogLine("quenlor: the service sent " + std::string(NameOf(kind)) + " of " +
               std::to_string(length) + " bytes; only its first " +
               std::to_string(kLongestServiceText) +
               " are kept (told once; later cuts are not told)");
}

}  // namespace

Text BoundedServiceText(std::string_view text, ServiceTextKind kind) {
  if (text.size() <= kLongestServiceText) return Text(text);
  std::size_t cut = kLongestServiceText;
  if (!TextStartsCharacter(text, 0, cut)) --cut;  // never half a double-byte character
  TellCut(kind, text.size());
  return Text(text.substr(0, cut));
}
