// WinINet's entry points, loaded from wininet.dll by name on first use, so that nothing
// links against it, and kept for the life of the process: workers that were abandoned may
// still use them while the process ends.
#pragma once

#include <windows.h>
#include <wininet.h>
// The HTTP client contract's own names, which WinINet's header defines as macros for its
// A and W forms.
#undef HttpOpenRequest
#undef HttpSendRequest

struct WinInet {
  decltype(&::InternetOpenA) InternetOpenA = nullptr;
  decltype(&::InternetConnectA) InternetConnectA = nullptr;
  decltype(&::HttpOpenRequestA) HttpOpenRequestA = nullptr;
  decltype(&::HttpSendRequestA) HttpSendRequestA = nullptr;
  decltype(&::InternetReadFile) InternetReadFile = nullptr;
  decltype(&::InternetQueryDataAvailable) InternetQueryDataAvailable = nullptr;
  decltype(&::HttpQueryInfoA) HttpQueryInfoA = nullptr;
  decltype(&::InternetSetOptionA) InternetSetOptionA = nullptr;
  decltype(&::InternetSetCookieExA) InternetSetCookieExA = nullptr;
  decltype(&::InternetGetCookieExA) InternetGetCookieExA = nullptr;
  decltype(&::InternetCloseHandle) InternetCloseHandle = nullptr;
  decltype(&::InternetTimeToSystemTimeA) InternetTimeToSystemTimeA = nullptr;
  // For taking a reply out of the user's cache; null where the library lacks them.
  decltype(&::InternetQueryOptionA) InternetQueryOptionA = nullptr;
  decltype(&::DeleteUrlCacheEntryA) DeleteUrlCacheEntryA = nullptr;
};

// WinINet's entry points, or null when the library or one of them is missing.
const WinInet* WinInetApi();
