#include "lookup/station_suggestions.h"

#include <vector>

#include "lookup/js_timestamp.h"
#include "lookup/option_list.h"
#include "net/http_fetch.h"
#include "net/reply_text.h"
#include "net/ticket_service.h"
#include "platform/gui_runtime.h"
#include "window/controls.h"
#include "window/information_line.h"
#include "window/travel_date.h"

namespace {

bool IsAsciiLetter(unsigned char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

// The lookup of each box whose request waits now: at most one per box.
struct WaitingLookup {
  WindowId window;
  UnitId box;
  FetchWait* wait;
};
std::vector<WaitingLookup> waitingLookups;

FetchWait* WaitingLookupOf(WindowId window, UnitId box) {
  for (const WaitingLookup& lookup : waitingLookups)
    if (lookup.window == window && lookup.box == box) return lookup.wait;
  return nullptr;
}

// Holds the box's waiting lookup for as long as the run lives.
class LookupSlot {
 public:
  LookupSlot(WindowId window, UnitId box, FetchWait* wait) : window_(window), box_(box) {
    waitingLookups.push_back({window, box, wait});
  }
  ~LookupSlot() {
    std::erase_if(waitingLookups, [this](const WaitingLookup& lookup) {
      return lookup.window == window_ && lookup.box == box_;
    });
  }
  LookupSlot(const LookupSlot&) = delete;
  LookupSlot& operator=(const LookupSlot&) = delete;

 private:
  WindowId window_;
  UnitId box_;
};

// Asks the service for the names of `typed`, waiting with `wait`.
HttpFetchResult FetchStationNames(const Text& typed, FetchWait& wait) {
  const TravelDate date = TravelDateDigits();
  const Text query = "method=getStationName&inputValue=" + TextUpper(typed) + "&date=2010" +
                     date.month + date.day + "&a_dhx_rSeed=" + JsTimestamp();
  return AskTicketService(TicketServicePage::kAutocomplete, {.query = query, .wait = &wait});
}

}  // namespace

bool IsStationLetters(const Text& typed) {
  if (typed.size() < 2) return false;
  for (const char byte : typed) {
    if (!IsAsciiLetter(static_cast<unsigned char>(byte))) return false;
  }
  return true;
}

void SuggestStationNames(WindowId window, UnitId box) {
  // A character that GBK cannot carry is refused as soon as it is typed.
  if (!StationTextCanBeSent(box)) return;
  Text typed = ComboEditText(window, box);
  if (!IsStationLetters(typed)) return;
  // The box's request that waits asks for an older text: it is given up, and the run that
  // waits for it asks for what the box says then.
  if (FetchWait* waiting = WaitingLookupOf(window, box)) {
    AbandonFetch(*waiting);
    return;
  }

  HttpFetchResult reply;
  for (;;) {
    // Emptying the list empties the edit field too; the user's text goes straight back.
    ComboRemoveAllItems(window, box);
    SetComboEditText(window, box, typed);
    // Other handlers, this one included, may run while the request waits.
    FetchWait wait;
    {
      const LookupSlot slot(window, box, &wait);
      reply = FetchStationNames(typed, wait);
    }
    if (!wait.abandoned) break;
    typed = ComboEditText(window, box);
    if (!IsStationLetters(typed)) return;
  }
  // A reply is used only while it still answers the box: the text is still the one looked
  // up, and no run started meanwhile has filled the list (a later run for the same text
  // answers it just as well). So the list holds the names for what the box says now,
  // whatever order the replies come in; and only such a reply's failure is told.
  if (ComboEditText(window, box) != typed || ComboItemCount(window, box) != 0) return;
  if (reply.outcome != FetchOutcome::kAnswered) {
    ShowRequestFailure("站名提示失败："_gbk, reply);
    return;
  }
  for (const Text& name : OptionListItems(Utf8ToGbk(reply.body))) {
    ComboAddItem(window, box, name);
  }
  // The names show under the box while the user is still in it; the typing goes on.
  ComboShowSuggestions(window, box);
}

void OnDepartureStationEdited(int, int, int) {
  SuggestStationNames(kMainWindow, 发站组合框);
}

void OnArrivalStationEdited(int, int, int) {
  SuggestStationNames(kMainWindow, 到站组合框);
}
