// What the two HTTP fronts share of the request.
#include "http_server.h"

std::string HttpRequest::Header(const std::string& lowerCaseName) const {
  auto found = headers.find(lowerCaseName);
  return found == headers.end() ? std::string() : found->second;
}
