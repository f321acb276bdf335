/*
 * Builds one table of WinINet function pointers on the first request and hands that same table to
 * later callers. The load succeeds only when every required function is found. Two optional ones
 * may stay null in the table.
 */
#include "wininet_api.h"

namespace {

template <typename Function>
bool Bind(HMODULE module, const char* name, Function& function) {
  // Nothing checks the name against the member's signature, so both must mean the same function.
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return function != nullptr;
}

const WinInet* Load() {
  HMODULE module = LoadLibraryA("wininet.dll");
  if (!module) return nullptr;
  auto* functions = new WinInet();
  bool complete =
      Bind(module, "InternetOpenA", functions->InternetOpenA) &&
      Bind(module, "InternetConnectA", functions->InternetConnectA) &&
      Bind(module, "HttpOpenRequestA", functions->HttpOpenRequestA) &&
      Bind(module, "HttpSendRequestA", functions->HttpSendRequestA) &&
      Bind(module, "InternetReadFile", functions->InternetReadFile) &&
      Bind(module, "InternetQueryDataAvailable", functions->InternetQueryDataAvailable) &&
      Bind(module, "HttpQueryInfoA", functions->HttpQueryInfoA) &&
      Bind(module, "InternetSetOptionA", functions->InternetSetOptionA) &&
      Bind(module, "InternetSetCookieExA", functions->InternetSetCookieExA) &&
      Bind(module, "InternetGetCookieExA", functions->InternetGetCookieExA) &&
      Bind(module, "InternetCloseHandle", functions->InternetCloseHandle) &&
      Bind(module, "InternetTimeToSystemTimeA", functions->InternetTimeToSystemTimeA);
  if (!complete) {
    delete functions;
    return nullptr;
  }
  // A missing one leaves its member null without failing the load, so callers must test these two
  // before use.
  Bind(module, "InternetQueryOptionA", functions->InternetQueryOptionA);
  Bind(module, "DeleteUrlCacheEntryA", functions->DeleteUrlCacheEntryA);
  return functions;
}

}  // namespace

const WinInet* WinInetApi() {
  // Initialised once even when threads race here; a null from a failed load is kept as well, so
  // loading is not tried again.
  static const WinInet* api = Load();
  return api;
}
