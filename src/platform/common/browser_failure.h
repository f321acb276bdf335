// The page a browser control shows in place of a page it could not load, the same for
// every runtime: the program's own words in its own language, never the engine's page.
#pragma once

#include "platform/text.h"

// Why a page could not be loaded, in the words a traveller is told about requests.
enum class BrowserFailure {
  kUnreached,    // no connection: the host's name not found, refused or unreachable
  kTimedOut,     // the site did not answer in time
  kErrorStatus,  // the site answered with a status that is not a page
  kUnreadable,   // anything else the engine could not make a page of
};

// The words of the failure for the weather site, e.g. "无法连接天气服务" (GBK); `status` is
// the site's answer for kErrorStatus.
Text BrowserFailureWords(BrowserFailure failure, int status);
// A whole HTML page (GBK) saying "天气页面无法打开：" with the failure's words and `host`
// ("127.0.0.1:9"): the line the pane shows, and its title.
Text BrowserFailurePage(BrowserFailure failure, int status, const Text& host);
