// One hop of an exchange over WinINet, on a connection and a request of its own.
//
// WinINet is asked to do as little on its own as it allows, so that the exchange is the
// same as on the other builds: no redirects, no cookies, no authentication and no cache of
// its own. The deadline bounds every blocking call (connect, send and receive time-outs
// set to the time left before each one) and is checked between the reads of the body, as
// the cancellation is.
#pragma once

#include <string>

#include "http_handles.h"

// How a hop ended. kStale: the request went over a connection that WinINet had kept from
// an earlier exchange and that the server has closed since; worth one more try.
enum class HopEnd { kAnswered, kFailed, kTooLarge, kCut, kStale };

// Performs one hop for `request`, with the caller's `headerText` and `body`, and an
// Authorization line of the connection's credentials when `authorize`. The reply goes into
// the request's HttpReply part, its cookies into the store; `status` receives its status
// and `location` the Location of a redirect (3xx with such a line), empty otherwise.
HopEnd PerformHop(const WinInet& api, HttpRequest* request, const Hop& hop,
                  const std::string& headerText, const std::string* body, DWORD* status,
                  std::string* location, bool authorize);
