// The cookies of the HTTP client over WinINet, kept in WinINet's own process-wide store
// through InternetGetCookieEx and InternetSetCookieEx. Each Set-Cookie line of every reply
// passes the same host and Domain rules as a cookie given to HttpSetCookie before it goes
// into the store, and the store's cookies for a request go out as its Cookie line. An
// index of the cookies put there, with the order of their last use, holds a browser's
// limits (see platform/http_client.h).
#pragma once

#include <string>
#include <vector>

#include "platform/common/cookie_ledger.h"
#include "platform/common/http_rules.h"

// The store's cookies for `hop`, as a Cookie line with its line end; empty when there are
// none. The cookies named there count as used; they go to `sent`.
std::string StoredCookieLine(const Hop& hop, std::vector<CookieKey>* sent);

// The Set-Cookie lines of a reply's header block (lines ending in CR LF) to the request of
// `hop` into the store, and then the cookies that the request carried (`sent`) counted as
// used, so that a reply setting many new cookies never pushes those out.
void StoreReplyCookies(const std::string& block, const Hop& hop,
                       const std::vector<CookieKey>& sent);
