// Linked into a Windows program that the Windows start-up benchmark runs under Wine: when
// the first WM_PAINT of a visible top-level window has been handled, writes "first-paint"
// on the standard output and closes that window, which ends the program.
// QUENLOR_PROBE_CLOSE_AFTER_MS delays the closing by that many milliseconds, so that a run
// can go on past the first paint (the memory benchmark lets the program settle).
//
// The probe is installed by a static initialiser, before the program's entry runs: a
// computer-based-training hook of the thread sees every window being created and puts a
// window procedure of its own in front of each top-level one, so the program carries no
// hook for it.
#include <windows.h>

#include <cwchar>

namespace {

bool reported = false;

// The window procedures the probe stands in front of, by window. Kept here rather than in
// window properties, which Wine keeps in its server: the probe must not slow the windows
// it watches.
struct Watched {
  HWND window;
  WNDPROC original;
};
Watched watched[256];
int watchedCount = 0;

WNDPROC OriginalOf(HWND window) {
  for (int i = watchedCount - 1; i >= 0; --i) {
    if (watched[i].window == window) return watched[i].original;
  }
  return DefWindowProcW;
}

UINT CloseDelayMilliseconds() {
  wchar_t value[32];
  const DWORD length = GetEnvironmentVariableW(L"QUENLOR_PROBE_CLOSE_AFTER_MS", value, 32);
  if (length == 0 || length >= 32) return 0;
  return static_cast<UINT>(std::wcstoul(value, nullptr, 10));
}

void CALLBACK CloseLater(HWND window, UINT, UINT_PTR timer, DWORD) {
  KillTimer(window, timer);
  PostMessageW(window, WM_CLOSE, 0, 0);
}

void Report(HWND window) {
  static const char kLine[] = "first-paint\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), kLine, sizeof kLine - 1, &written, nullptr);
  const UINT delay = CloseDelayMilliseconds();
  if (delay == 0 || SetTimer(window, 1, delay, CloseLater) == 0) {
    PostMessageW(window, WM_CLOSE, 0, 0);
  }
}

LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CallWindowProcW(OriginalOf(window), window, message, wParam, lParam);
  if (message == WM_PAINT && !reported && IsWindowVisible(window)) {
    reported = true;
    Report(window);
  }
  return result;
}

LRESULT CALLBACK WatchCreation(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    const CREATESTRUCTW* creation = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
    const auto window = reinterpret_cast<HWND>(wParam);
    if ((creation->style & WS_CHILD) == 0 && creation->hwndParent != HWND_MESSAGE &&
        watchedCount < 256) {
      const LONG_PTR original =
          SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ProbeProc));
      watched[watchedCount++] = {window, reinterpret_cast<WNDPROC>(original)};
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

[[maybe_unused]] const HHOOK probeHook =
    SetWindowsHookExW(WH_CBT, WatchCreation, nullptr, GetCurrentThreadId());

}  // namespace
