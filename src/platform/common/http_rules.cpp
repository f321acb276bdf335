#include "platform/common/http_rules.h"

#include <utility>

void RedirectHop(std::string host, std::uint16_t port, std::string target, long status, Hop& hop) {
  if (host != hop.host || port != hop.port) hop.withCredentials = false;
  hop.host = std::move(host);
  hop.port = port;
  hop.target = std::move(target);
  if (status == 303 || ((status == 301 || status == 302) && hop.withBody)) {
    hop.verb = "";
    hop.withBody = false;
    hop.keepBodyHeaders = false;
  }
}

HttpSendOutcome ExchangeOutcome(ExchangeEnd end, bool answered, std::vector<std::uint8_t>& body) {
  if (end == ExchangeEnd::kTooLarge) {
    body.clear();
    body.shrink_to_fit();
    return HttpSendOutcome::kTooLarge;
  }
  if (end == ExchangeEnd::kCut) {
    body.clear();
    return HttpSendOutcome::kCut;
  }
  return answered ? HttpSendOutcome::kAnswered : HttpSendOutcome::kFailed;
}
