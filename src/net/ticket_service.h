// The one client of the ticketing service: where it is (the ticket host of the settings),
// the pages that are asked (the remaining tickets, the station names and the train list),
// the one time-out every request has, the options every request goes with (the program-wide
// proxy and credentials), and the words that tell a traveller why a request failed. The
// query, the lookups and the watches ask through it and build only their own query texts
// and form bodies.
#pragma once

#include <cstdint>
#include <optional>

#include "net/http_fetch.h"
#include "platform/text.h"

// How long the service has to answer one request, counted from its start, in seconds.
constexpr std::int32_t kTicketServiceSeconds = 10;

// The pages of the service.
enum class TicketServicePage {
  kLeftTickets,   // the remaining tickets of a query form (a POST of its body)
  kAutocomplete,  // station names (a GET with a query) and the train list (a POST)
};

// One request to the service. With a body it is a POST of it, else a GET.
struct TicketServiceAsk {
  // What follows "?" in the address; none when omitted.
  std::optional<Text> query = std::nullopt;
  // The form body of a POST.
  std::optional<Text> body = std::nullopt;
  // Through which the caller may give the wait up (AbandonFetch).
  FetchWait* wait = nullptr;
};

// The host the requests go to ("host", "host:port", "[::1]:port"), as the settings give it
// now: the one that a failure names.
Text TicketServiceHost();

// Sends `ask` to `page` of the service and waits for its answer with the window live.
HttpFetchResult AskTicketService(TicketServicePage page, const TicketServiceAsk& ask);

// The words that tell a traveller why a request to the service failed (GBK), for example
// "无法连接余票查询服务"; empty for kAnswered.
Text FetchFailureWords(const HttpFetchResult& result);
