// The process-wide cookie store of the HTTP client, kept by the client itself rather than
// by libcurl's cookie engine, so that it can hold the limits a browser holds: at most
// kHttpCookiesPerHost cookies per host and kHttpCookiesInAll in all, each of at most
// kHttpCookieBytes. When a limit is passed, the least recently used cookies go first; a
// cookie is used when it is set and whenever it goes out with a request. One lock guards
// the store; every call may come from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The value of the Cookie header for a request to `host` (lower-case, without port) for
// `path` (with or without its query): every stored cookie that matches, longer paths
// first, older cookies first among equal paths, as "name=value; name=value". Empty when
// none matches. The cookies named count as used now; their ids go to `sent`.
std::string CookieHeaderFor(const std::string& host, const std::string& path,
                            std::vector<std::uint64_t>* sent);

// Stores the cookies of one response from `host` to a request for `path`: each entry of
// `setCookies` is the value of one Set-Cookie header. The cookies in `sent` (those that
// went out with the request) count as used by this response, after the cookies it sets,
// so that a response setting many new cookies never pushes out the ones its own request
// carried.
void StoreResponseCookies(const std::string& host, const std::string& path,
                          const std::vector<std::string>& setCookies,
                          const std::vector<std::uint64_t>& sent);
