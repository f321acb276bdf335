// The baseline of the Windows start-up benchmark: the program's window made again by plain
// CreateWindowExW calls, from the record that the first-paint probe wrote of the real
// program's window (first_paint_probe.cpp): the same classes (those of the program's own
// registered anew, with a window procedure that only paints), styles, texts, fonts and
// places, the tab controls' captions and the list views' columns, and the system's web
// browser object in the browser's place, sent to the address given. None of the program's
// own work runs: no layout table, no wiring, no handlers, no text conversion. The
// first-paint probe is linked in, as it is into the program.
//   layout-window.exe RECORD ADDRESS [subclassed]
// With "subclassed", every child window gets two window-procedure subclasses of the common
// controls' (SetWindowSubclass) that only pass every message on: the benchmark's measure of
// what that mechanism alone costs.
#include <windows.h>
// The common controls' messages, after windows.h.
#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "browser_site.h"

namespace {

std::vector<unsigned char> Bytes(const char* hex) {
  std::vector<unsigned char> bytes;
  if (std::strcmp(hex, "-") == 0) return bytes;
  for (std::size_t i = 0; hex[i] != '\0' && hex[i + 1] != '\0'; i += 2) {
    char pair[3] = {hex[i], hex[i + 1], '\0'};
    bytes.push_back(static_cast<unsigned char>(std::strtoul(pair, nullptr, 16)));
  }
  return bytes;
}
std::wstring Wide(const char* hex) {
  const std::vector<unsigned char> bytes = Bytes(hex);
  std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
  return text;
}

// The program's own classes, registered anew: a surface filled with the dialog colour
// that draws its text (a label's caption) in its font, and draws the owner-drawn buttons
// and tabs inside it with their captions.
LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFONT:
      SetWindowLongPtrW(window, GWLP_USERDATA, static_cast<LONG_PTR>(wParam));
      return 0;
    case WM_GETFONT:
      return GetWindowLongPtrW(window, GWLP_USERDATA);
    case WM_ERASEBKGND: {
      RECT area;
      GetClientRect(window, &area);
      FillRect(reinterpret_cast<HDC>(wParam), &area, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      wchar_t text[512];
      const int length = GetWindowTextW(window, text, 512);
      if (length > 0) {
        RECT area;
        GetClientRect(window, &area);
        HGDIOBJ old =
            SelectObject(dc, reinterpret_cast<HFONT>(GetWindowLongPtrW(window, GWLP_USERDATA)));
        SetBkMode(dc, TRANSPARENT);
        DrawTextW(dc, text, length, &area, DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, old);
      }
      EndPaint(window, &paint);
      return 0;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      wchar_t text[256] = L"";
      if (item->CtlType == ODT_TAB) {
        TCITEMW tab{};
        tab.mask = TCIF_TEXT;
        tab.pszText = text;
        tab.cchTextMax = 256;
        SendMessageW(item->hwndItem, TCM_GETITEMW, item->itemID, reinterpret_cast<LPARAM>(&tab));
      } else {
        GetWindowTextW(item->hwndItem, text, 256);
        RECT edge = item->rcItem;
        DrawFrameControl(item->hDC, &edge, DFC_BUTTON, DFCS_BUTTONPUSH);
      }
      RECT area = item->rcItem;
      SetBkMode(item->hDC, TRANSPARENT);
      DrawTextW(item->hDC, text, -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      return TRUE;
    }
    case WM_DESTROY:
      if (GetParent(window) == nullptr) PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

void RegisterPlainClass(const std::wstring& name) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  if (GetClassInfoExW(nullptr, name.c_str(), &existing) ||
      GetClassInfoExW(GetModuleHandleW(nullptr), name.c_str(), &existing)) {
    return;
  }
  WNDCLASSEXW plain{};
  plain.cbSize = sizeof(plain);
  plain.lpfnWndProc = PlainProc;
  plain.hInstance = GetModuleHandleW(nullptr);
  plain.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  plain.lpszClassName = name.c_str();
  RegisterClassExW(&plain);
}

HFONT FontOf(const std::vector<unsigned char>& spec) {
  static std::map<std::vector<unsigned char>, HFONT> made;
  if (spec.size() != sizeof(LOGFONTW)) return nullptr;
  auto found = made.find(spec);
  if (found != made.end()) return found->second;
  LOGFONTW font;
  std::memcpy(&font, spec.data(), sizeof(font));
  return made[spec] = CreateFontIndirectW(&font);
}

// A subclass that passes every message on.
LRESULT CALLBACK PassOn(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                        DWORD_PTR) {
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  if (__argc < 3) return 2;
  const bool subclassed = __argc > 3 && std::wcscmp(__wargv[3], L"subclassed") == 0;
  FILE* record = _wfopen(__wargv[1], L"r");
  if (record == nullptr) return 2;
  OleInitialize(nullptr);
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_TAB_CLASSES |
                                                      ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES |
                                                      ICC_LINK_CLASS};
  InitCommonControlsEx(&controls);

  std::vector<HWND> windows;
  HWND host = nullptr;
  char kind[16], className[1024], text[8192], font[1024];
  while (std::fscanf(record, "%15s", kind) == 1) {
    if (std::strcmp(kind, "window") == 0) {
      int index, parent, place[4], hosts;
      unsigned long exStyle, style;
      if (std::fscanf(record, "%d %d %lx %lx %d %d %d %d %d %1023s %8191s %1023s", &index, &parent,
                      &exStyle, &style, &place[0], &place[1], &place[2], &place[3], &hosts,
                      className, text, font) != 12) {
        break;
      }
      const std::wstring name = Wide(className);
      RegisterPlainClass(name);
      const HWND parentWindow = parent >= 0 && parent < static_cast<int>(windows.size())
                                    ? windows[static_cast<std::size_t>(parent)]
                                    : nullptr;
      const DWORD shown = parentWindow == nullptr ? style & ~WS_VISIBLE : style;
      HWND window =
          CreateWindowExW(exStyle, name.c_str(), Wide(text).c_str(), shown, place[0], place[1],
                          place[2], place[3], parentWindow, nullptr, instance, nullptr);
      if (subclassed && parentWindow != nullptr && window != nullptr) {
        SetWindowSubclass(window, PassOn, 1, 0);
        SetWindowSubclass(window, PassOn, 2, 0);
      }
      if (HFONT made = FontOf(Bytes(font))) {
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(made), FALSE);
      }
      if (hosts == 1) host = window;
      windows.push_back(window);
    } else if (std::strcmp(kind, "tab") == 0) {
      int index;
      if (std::fscanf(record, "%d %8191s", &index, text) != 2) break;
      std::wstring caption = Wide(text);
      TCITEMW tab{};
      tab.mask = TCIF_TEXT;
      tab.pszText = caption.data();
      const HWND tabs = windows.at(static_cast<std::size_t>(index));
      SendMessageW(tabs, TCM_INSERTITEMW, SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0),
                   reinterpret_cast<LPARAM>(&tab));
    } else if (std::strcmp(kind, "column") == 0) {
      int index, width;
      if (std::fscanf(record, "%d %d %8191s", &index, &width, text) != 3) break;
      std::wstring caption = Wide(text);
      LVCOLUMNW column{};
      column.mask = LVCF_TEXT | LVCF_WIDTH;
      column.cx = width;
      column.pszText = caption.data();
      const HWND list = windows.at(static_cast<std::size_t>(index));
      SendMessageW(list, LVM_INSERTCOLUMNW, Header_GetItemCount(ListView_GetHeader(list)),
                   reinterpret_cast<LPARAM>(&column));
    }
  }
  std::fclose(record);
  if (windows.empty()) return 2;
  BrowserSite site(host != nullptr ? host : windows[0]);
  site.Embed(__wargv[2]);
  ShowWindow(windows[0], SW_SHOW);
  UpdateWindow(windows[0]);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (!IsDialogMessageW(windows[0], &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  OleUninitialize();
  return 0;
}
