// Linked into a Windows program that the Windows start-up benchmark runs under Wine: when
// the first WM_PAINT of a visible top-level window has been handled, writes "first-paint"
// on the standard output and closes that window, which ends the program.
// QUENLOR_PROBE_CLOSE_AFTER_MS delays the closing by that many milliseconds, so that a run
// can go on past the first paint (the memory benchmark lets the program settle).
// QUENLOR_PROBE_RECORD names a file into which the probe writes, at the first paint, the
// windows that the program made inside its top-level window (layout-window.exe makes them
// again with plain calls: the start-up benchmark's baseline). One line a window:
//   window INDEX PARENT EXSTYLE STYLE X Y WIDTH HEIGHT HOST CLASS TEXT FONT
// PARENT is the index of the parent (0 the top-level window, listed first), HOST 1 for a
// window of the program's own class that holds windows it did not make itself (the
// browser's), CLASS and TEXT in UTF-16 as hexadecimal, FONT the LOGFONTW the window draws
// with as hexadecimal (or "-"); then the tab controls' captions and the list views' columns:
//   tab INDEX TEXT      column INDEX WIDTH TEXT
//
// Before "first-paint" the probe writes one line of timing marks, each in milliseconds since
// the process was created:
//   marks probe=T top=T children=T shown=T paint=T painted=T windows=N
// probe: the probe installed (the program's static initialisers running, its DLLs loaded);
// top: the top-level window made; children: the last window made before the first paint;
// shown: the top-level window shown; paint: its first WM_PAINT begun; painted: handled;
// windows: the windows made before the first paint, the top-level one included. Then one
// line of the time from the making of each window to the making of the next (or to the
// window shown, for the last), summed by the window's class:
//   classes CLASS=MS/COUNT ...
// (CLASS in UTF-16 as hexadecimal), the largest sum first.
//
// The probe is installed by a static initialiser, before the program's entry runs: a
// computer-based-training hook of the thread sees every window being created and puts a
// window procedure of its own in front of each top-level one, so the program carries no
// hook for it.
#include <windows.h>
// The common controls' messages, after windows.h.
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

bool reported = false;

// ---- Timing marks.

// Milliseconds since the process was created.
double Now() {
  FILETIME created, exited, kernel, user, now;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  GetSystemTimePreciseAsFileTime(&now);
  const auto ticks = [](const FILETIME& time) {
    return static_cast<double>(static_cast<unsigned long long>(time.dwHighDateTime) << 32 |
                               time.dwLowDateTime);
  };
  return (ticks(now) - ticks(created)) / 10000.0;  // units of 100 ns
}

struct Marks {
  double probe = 0, top = 0, children = 0, shown = 0, paint = 0, painted = 0;
  int windows = 0;
};
Marks marks;

// The windows made before the first paint: when, and of which class.
struct Made {
  double at;
  std::wstring kind;
};
std::vector<Made> made;

void WriteLine(const std::string& line) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written,
            nullptr);
}

std::string HexOf(const std::wstring& text);

// The time from each window's making to the next's, by class.
void WriteClasses() {
  std::vector<std::pair<std::wstring, std::pair<double, int>>> sums;
  for (std::size_t i = 0; i < made.size(); ++i) {
    const double next = i + 1 < made.size() ? made[i + 1].at : marks.shown;
    const double spent = next > made[i].at ? next - made[i].at : 0;
    std::size_t k = 0;
    while (k < sums.size() && sums[k].first != made[i].kind) ++k;
    if (k == sums.size()) sums.push_back({made[i].kind, {0.0, 0}});
    sums[k].second.first += spent;
    ++sums[k].second.second;
  }
  std::sort(sums.begin(), sums.end(),
            [](const auto& a, const auto& b) { return a.second.first > b.second.first; });
  std::string line = "classes";
  for (const auto& [kind, sum] : sums) {
    char figure[64];
    std::snprintf(figure, sizeof figure, "=%.1f/%d", sum.first, sum.second);
    line += " " + HexOf(kind) + figure;
  }
  WriteLine(line + "\n");
}

void WriteMarks() {
  char line[256];
  const int length = std::snprintf(
      line, sizeof line,
      "marks probe=%.1f top=%.1f children=%.1f shown=%.1f paint=%.1f painted=%.1f windows=%d\n",
      marks.probe, marks.top, marks.children, marks.shown, marks.paint, marks.painted,
      marks.windows);
  if (length > 0) WriteLine(std::string(line, static_cast<std::size_t>(length)));
  WriteClasses();
}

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

// ---- The record of the window's controls.

std::string Hex(const void* data, std::size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text.empty() ? "-" : text;
}
std::string HexOf(const std::wstring& text) {
  return Hex(text.data(), text.size() * sizeof(wchar_t));
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256];
  return std::wstring(name, GetClassNameW(window, name, 256));
}
std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}
bool OwnClass(HWND window) {
  WNDCLASSEXW info{};
  info.cbSize = sizeof(info);
  return GetClassInfoExW(GetModuleHandleW(nullptr), ClassOf(window).c_str(), &info) &&
         info.hInstance == GetModuleHandleW(nullptr);
}

struct Recording {
  HWND top;
  std::vector<HWND> windows;  // windows[0] is the top-level window
  std::vector<HWND> skipped;  // windows that the controls made inside themselves
};

int IndexOf(const std::vector<HWND>& windows, HWND window) {
  for (std::size_t i = 0; i < windows.size(); ++i) {
    if (windows[i] == window) return static_cast<int>(i);
  }
  return -1;
}

// A window is made again when its parent is the top-level window, a surface of the
// program's (its class) or a tab control (its pages); what the controls make inside
// themselves (a combo box's edit, a list view's header, the browser's windows) is theirs.
BOOL CALLBACK Collect(HWND window, LPARAM into) {
  auto& recording = *reinterpret_cast<Recording*>(into);
  const HWND parent = GetParent(window);
  const int parentIndex = IndexOf(recording.windows, parent);
  const bool container =
      parentIndex >= 0 && (parent == recording.top || ClassOf(parent) == ClassOf(recording.top) ||
                           ClassOf(parent) == WC_TABCONTROLW);
  (container ? recording.windows : recording.skipped).push_back(window);
  return TRUE;
}

void Record(HWND top, const wchar_t* path) {
  Recording recording{top, {top}, {}};
  EnumChildWindows(top, Collect, reinterpret_cast<LPARAM>(&recording));
  FILE* file = _wfopen(path, L"w");
  if (file == nullptr) return;
  for (std::size_t i = 0; i < recording.windows.size(); ++i) {
    const HWND window = recording.windows[i];
    RECT place;
    GetWindowRect(window, &place);
    const HWND parent = i == 0 ? nullptr : GetParent(window);
    if (parent != nullptr) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
    bool host = false;
    for (HWND inner : recording.skipped) host = host || GetParent(inner) == window;
    host = host && OwnClass(window);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    LOGFONTW spec{};
    const bool hasFont = font != nullptr && GetObjectW(font, sizeof(spec), &spec) > 0;
    std::fprintf(file, "window %d %d %lx %lx %ld %ld %ld %ld %d %s %s %s\n", static_cast<int>(i),
                 parent == nullptr ? -1 : IndexOf(recording.windows, parent),
                 static_cast<unsigned long>(GetWindowLongPtrW(window, GWL_EXSTYLE)),
                 static_cast<unsigned long>(GetWindowLongPtrW(window, GWL_STYLE)), place.left,
                 place.top, place.right - place.left, place.bottom - place.top, host ? 1 : 0,
                 HexOf(ClassOf(window)).c_str(), HexOf(TextOf(window)).c_str(),
                 hasFont ? Hex(&spec, sizeof(spec)).c_str() : "-");
    const std::wstring kind = ClassOf(window);
    wchar_t caption[256];
    if (kind == WC_TABCONTROLW) {
      const int count = static_cast<int>(SendMessageW(window, TCM_GETITEMCOUNT, 0, 0));
      for (int item = 0; item < count; ++item) {
        TCITEMW tab{};
        tab.mask = TCIF_TEXT;
        tab.pszText = caption;
        tab.cchTextMax = 256;
        caption[0] = L'\0';
        SendMessageW(window, TCM_GETITEMW, item, reinterpret_cast<LPARAM>(&tab));
        std::fprintf(file, "tab %d %s\n", static_cast<int>(i), HexOf(caption).c_str());
      }
    } else if (kind == WC_LISTVIEWW) {
      for (int item = 0;; ++item) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = caption;
        column.cchTextMax = 256;
        caption[0] = L'\0';
        if (!SendMessageW(window, LVM_GETCOLUMNW, item, reinterpret_cast<LPARAM>(&column))) break;
        std::fprintf(file, "column %d %d %s\n", static_cast<int>(i), column.cx,
                     HexOf(caption).c_str());
      }
    }
  }
  std::fclose(file);
}

void Report(HWND window) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"QUENLOR_PROBE_RECORD", path, MAX_PATH);
  if (length > 0 && length < MAX_PATH) Record(window, path);
  WriteMarks();
  static const char kLine[] = "first-paint\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), kLine, sizeof kLine - 1, &written, nullptr);
  const UINT delay = CloseDelayMilliseconds();
  if (delay == 0 || SetTimer(window, 1, delay, CloseLater) == 0) {
    PostMessageW(window, WM_CLOSE, 0, 0);
  }
}

LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!reported) {
    if (message == WM_SHOWWINDOW && wParam && marks.shown == 0) marks.shown = Now();
    if (message == WM_PAINT && IsWindowVisible(window) && marks.paint == 0) marks.paint = Now();
  }
  const LRESULT result = CallWindowProcW(OriginalOf(window), window, message, wParam, lParam);
  if (message == WM_PAINT && !reported && IsWindowVisible(window)) {
    reported = true;
    marks.painted = Now();
    Report(window);
  }
  return result;
}

LRESULT CALLBACK WatchCreation(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    const CREATESTRUCTW* creation = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
    const auto window = reinterpret_cast<HWND>(wParam);
    if (!reported) {
      ++marks.windows;
      marks.children = Now();
      wchar_t kind[256];
      const int length = GetClassNameW(window, kind, 256);
      made.push_back({marks.children, std::wstring(kind, length > 0 ? length : 0)});
    }
    if ((creation->style & WS_CHILD) == 0 && creation->hwndParent != HWND_MESSAGE &&
        watchedCount < 256) {
      if (marks.top == 0) marks.top = marks.children;
      const LONG_PTR original =
          SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ProbeProc));
      watched[watchedCount++] = {window, reinterpret_cast<WNDPROC>(original)};
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

HHOOK InstallProbe() {
  marks.probe = Now();
  return SetWindowsHookExW(WH_CBT, WatchCreation, nullptr, GetCurrentThreadId());
}

[[maybe_unused]] const HHOOK probeHook = InstallProbe();

}  // namespace
