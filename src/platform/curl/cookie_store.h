// The process-wide cookie store of the HTTP client: libcurl's cookie engine, shared by
// every transfer of the process under one lock.
#pragma once

#include <curl/curl.h>

// The share that every easy handle joins to read and write the store. Made once,
// thread-safely, and kept for the life of the process: workers that were abandoned may
// still use it while the process ends.
CURLSH* CookieStoreShare();
