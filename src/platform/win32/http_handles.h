// The handles of the HTTP client over WinINet (platform/http_client.h): a session holds
// WinINet's own, and every hop of a request opens a connection and a request of its own
// (hop.h).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "platform/common/http_rules.h"
#include "wininet_api.h"

struct HttpSession {
  const std::atomic<bool>* cancel = nullptr;
  std::chrono::steady_clock::time_point deadline;
  HINTERNET internet = nullptr;  // null when WinINet could not be had
};

// WinINet's handles of a hop live only as long as the hop.
struct HttpRequest : HttpRequestBase {};
