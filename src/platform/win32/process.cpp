// Facts about the running process, from its access token.
#include "platform/process.h"

#include <windows.h>

// The superuser's rights on Windows: a token that is elevated (an administrator's, with
// User Account Control's elevation, or any token where that control is off).
bool ProcessRunsAsSuperuser() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  TOKEN_ELEVATION elevation{};
  DWORD size = sizeof elevation;
  const bool elevated =
      GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) &&
      elevation.TokenIsElevated != 0;
  CloseHandle(token);
  return elevated;
}
