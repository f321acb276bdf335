// Facts about the running process, from its access token.
#include "platform/process.h"

#include <windows.h>

#include <cstdio>
#include <string>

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

void ShowCommandLineAnswer(const Text& text) {
  // Standard output reaches a file or a pipe that the caller set up; a GUI process
  // started from a console has none, so the box shows the same text.
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  std::wstring shown;
  for (const char c : text) {
    if (c == '\n') shown += L'\r';
    shown += static_cast<wchar_t>(static_cast<unsigned char>(c));
  }
  MessageBoxW(nullptr, shown.c_str(), L"Quenlor", MB_OK | MB_ICONINFORMATION);
}
