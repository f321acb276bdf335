// The real main window, built by the Win32 runtime from the real layout table: the cases
// every runtime shares (support/window_cases.h: the Tab order, the radio group, the pages,
// the disclaimer), every control at its place with its kind and initial state, the
// stacking that lets the boxes fill the legends' blanks, the tabs under the banner's
// frame, the banner's events, the browser and the hyperlink, driven with real input.
#include <gtest/gtest.h>

#include "support/win32_input.h"

#include <commctrl.h>

#include <algorithm>
#include <cctype>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/gui_runtime.h"
#include "platform/text.h"
#include "platform/win32/gui/runtime_handles.h"
#include "settings/program_settings.h"
#include "window/controls.h"
#include "window/layout.h"

namespace {

struct Seen {
  std::vector<std::string> events;
  int x = -1, y = -1;
};
Seen seen;

void OnBannerMove(int x, int y, int) {
  seen.events.push_back("banner move");
  seen.x = x;
  seen.y = y;
}
void OnBannerFrameMove(int x, int y, int) {
  seen.events.push_back("frame move");
  seen.x = x;
  seen.y = y;
}
void OnBannerUp(int, int, int) {
  seen.events.push_back("banner up");
}
void OnQuery(int, int, int) {
  seen.events.push_back("query");
}

const ControlLayout& LayoutOf(UnitId id) {
  for (const ControlLayout& control : MainWindowLayout().controls) {
    if (control.id == id) return control;
  }
  static const ControlLayout none;
  return none;
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    seen = Seen();
    ASSERT_TRUE(
        RuntimeLoadWindow(MainWindowLayout(), {{跑马灯标签, kEventMouseMove, OnBannerMove},
                                               {跑马灯标签, kEventLeftButtonUp, OnBannerUp},
                                               {外形框1, kEventMouseMove, OnBannerFrameMove},
                                               {查询按钮, kEventClicked, OnQuery}}));
    window = RuntimeWindowHandle(kMainWindow);
    BringToFront(window);
    // The banner runs: keep it where the layout puts it while the tests look at it.
    SetTimerInterval(kMainWindow, 时钟1, 0);
  }
  void TearDown() override {
    SetBrowserNavigationRecorder(nullptr);
    SetOpenAddressRecorder(nullptr);
    RuntimeDestroyWindow(kMainWindow);
    PumpUntilDrained();
  }
  HWND handle(UnitId id) { return RuntimeControlHandle(kMainWindow, id); }
  HWND page(int number) { return RuntimeTabPageHandle(kMainWindow, 主选择夹, number); }
  // The screen point from which a control's layout position counts.
  POINT originOf(const ControlLayout& control) {
    if (control.parent == 0) return ScreenPoint(window, 0, 0);
    RECT parent;
    GetWindowRect(handle(control.parent), &parent);
    return {parent.left, parent.top};
  }
  void clickTab(int index) {
    RECT item{};
    SendMessageW(handle(主选择夹), TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
    Click(handle(主选择夹), (item.left + item.right) / 2, (item.top + item.bottom) / 2);
  }

  HWND window = nullptr;
};

// The control that holds the focus (a combo box for its edit field), 0 for none.
UnitId FocusedControl() {
  for (HWND focus = GetFocus(); focus != nullptr; focus = GetParent(focus)) {
    for (const ControlLayout& control : MainWindowLayout().controls) {
      if (RuntimeControlHandle(kMainWindow, control.id) == focus) return control.id;
    }
  }
  return 0;
}

// The shared main-window cases (support/window_cases.h), driven with real input.
class MainWindowCases : public MainWindowTest {
 protected:
  void focusOn(UnitId control) {
    SetFocus(handle(control));
    ASSERT_EQ(FocusedControl(), control);
  }
  UnitId focused() { return FocusedControl(); }
  void pressTab(bool back) {
    if (back) {
      PressKey(VK_TAB, {VK_SHIFT});
    } else {
      PressKey(VK_TAB);
    }
  }
  void pressArrow(int step) { PressKey(step > 0 ? VK_RIGHT : VK_LEFT); }
  void pressPageKey(bool back, bool pageKeys) {
    if (pageKeys) {
      PressKey(back ? VK_PRIOR : VK_NEXT, {VK_CONTROL});
    } else if (back) {
      PressKey(VK_TAB, {VK_CONTROL, VK_SHIFT});
    } else {
      PressKey(VK_TAB, {VK_CONTROL});
    }
  }
  void pressEscape() { PressKey(VK_ESCAPE); }
  void showTab(int page) { clickTab(page - 1); }
  void expectTheTabsShow(int page) {
    EXPECT_EQ(SendMessageW(handle(主选择夹), TCM_GETCURSEL, 0, 0), page - 1);
    for (int number = 1; number <= 5; ++number) {
      EXPECT_EQ(IsWindowVisible(this->page(number)) != 0, number == page) << "layer " << number;
    }
  }
  bool shownOnScreen(UnitId control) { return IsWindowVisible(handle(control)) != 0; }
  bool isReadOnlyTextArea(UnitId control) {
    const LONG style = GetWindowLongW(handle(control), GWL_STYLE);
    return (style & ES_READONLY) != 0 && (style & ES_MULTILINE) != 0;
  }
  std::u16string textShown(UnitId control) {
    HWND hwnd = handle(control);
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return std::u16string(text.begin(), text.end());
  }
  void clickAndType(UnitId control, int x, int y, const std::string& letters) {
    Click(handle(control), x, y);
    // The keys of the letters are the upper-case ones: a lower-case letter's code is that
    // of a function key ('y' is F10, which opens the window's menu).
    std::string keys = letters;
    for (char& key : keys) key = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
    TypeKeys(keys);
  }
};

}  // namespace

#include "support/window_cases.h"

namespace {

TEST_F(MainWindowTest, EveryControlStandsAtItsLayoutPlace) {
  RECT outer;
  GetWindowRect(window, &outer);
  EXPECT_EQ(outer.right - outer.left, 800);
  EXPECT_EQ(outer.bottom - outer.top, 580);
  ASSERT_EQ(MainWindowLayout().controls.size(), 50u);
  // The banner's timer moves its label: stopped, and the label put back at its start, the
  // label stands where the layout says however slowly the checks below run.
  SetTimerInterval(kMainWindow, 时钟1, 0);
  for (const ControlLayout& control : MainWindowLayout().controls)
    if (control.id == 跑马灯标签) SetControlLeft(kMainWindow, control.id, control.left);
  for (const ControlLayout& control : MainWindowLayout().controls) {
    SCOPED_TRACE(std::to_string(control.id));
    EXPECT_EQ(ControlLeft(kMainWindow, control.id), control.left);
    EXPECT_EQ(ControlTop(kMainWindow, control.id), control.top);
    EXPECT_EQ(ControlWidth(kMainWindow, control.id), control.width);
    EXPECT_EQ(ControlHeight(kMainWindow, control.id), control.height);
    if (control.kind == ControlKind::Timer) {
      EXPECT_EQ(handle(control.id), nullptr);
      continue;
    }
    // On the screen, not only in the runtime's books.
    RECT place;
    ASSERT_TRUE(GetWindowRect(handle(control.id), &place));
    const POINT origin = originOf(control);
    EXPECT_EQ(place.left - origin.x, control.left);
    EXPECT_EQ(place.top - origin.y, control.top);
    EXPECT_EQ(place.right - place.left, control.width);
    EXPECT_EQ(place.bottom - place.top, control.height);
  }
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[64] = L"";
  GetClassNameW(hwnd, name, 64);
  return name;
}

std::wstring WindowText(HWND hwnd) {
  wchar_t text[128] = L"";
  GetWindowTextW(hwnd, text, 128);
  return text;
}

TEST_F(MainWindowTest, ControlsHaveTheirKindsAndInitialStates) {
  struct Expected {
    ControlKind kind;
    const wchar_t* windowClass;
  };
  const std::vector<Expected> kinds = {
      {ControlKind::ComboBox, L"ComboBox"},
      {ControlKind::ListView, L"SysListView32"},
      {ControlKind::Button, L"Button"},
      {ControlKind::CheckBox, L"Button"},
      {ControlKind::RadioButton, L"Button"},
      {ControlKind::EditBox, L"Edit"},
      {ControlKind::TabbedContainer, L"SysTabControl32"},
      {ControlKind::HyperlinkBox, L"Static"},
  };
  for (const ControlLayout& control : MainWindowLayout().controls) {
    if (control.kind == ControlKind::Timer) continue;
    SCOPED_TRACE(std::to_string(control.id));
    HWND hwnd = handle(control.id);
    for (const Expected& expected : kinds) {
      if (expected.kind != control.kind) continue;
      if (expected.windowClass != nullptr) {
        EXPECT_EQ(ClassOf(hwnd), expected.windowClass);
      }
    }
    EXPECT_EQ(ControlVisible(kMainWindow, control.id), control.id != 超级链接框1);
    EXPECT_TRUE(IsWindowEnabled(hwnd));
    if (control.kind == ControlKind::CheckBox || control.kind == ControlKind::RadioButton) {
      EXPECT_EQ(IsChecked(kMainWindow, control.id), control.checked);
      EXPECT_EQ(ControlCaption(kMainWindow, control.id), control.caption);
    }
  }
  // Pick-only and editable boxes.
  for (UnitId pick : {月组合框, 日组合框, 车次组合框}) {
    EXPECT_EQ(GetWindowLongW(handle(pick), GWL_STYLE) & 3, CBS_DROPDOWNLIST);
  }
  for (UnitId editable : {发站组合框, 到站组合框}) {
    EXPECT_EQ(GetWindowLongW(handle(editable), GWL_STYLE) & 3, CBS_DROPDOWN);
    EXPECT_EQ(ComboEditText(kMainWindow, editable), "");
  }
  EXPECT_EQ(ComboItemCount(kMainWindow, 月组合框), 12);
  EXPECT_EQ(ComboItemCount(kMainWindow, 日组合框), 31);
  EXPECT_EQ(ComboItemText(kMainWindow, 日组合框, 30), "31");
  EXPECT_EQ(ComboSelection(kMainWindow, 月组合框), 0);
  EXPECT_EQ(ComboSelection(kMainWindow, 车次组合框), -1);
  // Buttons and the result table.
  EXPECT_EQ(WindowText(handle(农民工按钮)), L"\x519C\x6C11\x5DE5\x56E2\x4F53\x67E5\x8BE2");
  HWND list = handle(列表框);
  EXPECT_TRUE(GetWindowLongW(list, GWL_STYLE) & LVS_OWNERDATA);
  EXPECT_FALSE(GetWindowLongW(list, GWL_STYLE) & LVS_SINGLESEL) << "one row at a time";
  const DWORD extended = static_cast<DWORD>(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
  EXPECT_TRUE(extended & LVS_EX_FULLROWSELECT);
  EXPECT_TRUE(extended & LVS_EX_GRIDLINES);
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  const auto& columns = LayoutOf(列表框).columns;
  ASSERT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 15);
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, i, 0), columns[i].width) << "column " << i;
  }
  LVCOLUMNW arrival{};
  arrival.mask = LVCF_FMT;
  SendMessageW(list, LVM_GETCOLUMNW, 5, reinterpret_cast<LPARAM>(&arrival));
  EXPECT_EQ(arrival.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_LEFT) << "到时 is left-aligned";
  // The tab strip.
  HWND tabs = handle(主选择夹);
  const std::wstring captions[] = {L"\x4F59\x7968\x67E5\x8BE2", L"\x7968\x4EF7\x67E5\x8BE2 ",
                                   L"\x5173\x4E8E", L"\x6709\x7968\x63D0\x9192",
                                   L"\x591A\x65E5\x4F59\x7968"};
  ASSERT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 5);
  for (int i = 0; i < 5; ++i) {
    wchar_t text[32] = L"";
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 32;
    SendMessageW(tabs, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(std::wstring(text), captions[i]) << "tab " << i;
  }
  EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0);
}

// The library whose code runs the window procedure of `control`.
HMODULE ProcedureLibrary(HWND control) {
  HMODULE library = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(GetClassLongPtrW(control, GCLP_WNDPROC)), &library);
  return library;
}

// The file name of `library`, lower-cased, without its folder.
std::wstring LibraryName(HMODULE library) {
  wchar_t path[MAX_PATH] = L"";
  GetModuleFileNameW(library, path, MAX_PATH);
  std::wstring name = path;
  name = name.substr(name.find_last_of(L"\\/") + 1);
  for (wchar_t& c : name) c = static_cast<wchar_t>(towlower(c));
  return name;
}

TEST_F(MainWindowTest, ControlsAreTheCommonControlsOfVersionSix) {
  // The manifest in the program's resources selects them: with version 6 the push
  // buttons and boxes too are common controls, where older versions leave them to the
  // user library.
  for (UnitId control : {查询按钮, 全部选择框, 列表框}) {
    EXPECT_EQ(LibraryName(ProcedureLibrary(handle(control))), L"comctl32.dll") << control;
  }
}

// Tab on the browser, the last stop, wraps round to the first, the tab strip, and on to
// the first control: the browser's host window leaves the Tab key to the runtime.
TEST_F(MainWindowCases, TabOnTheLastStopWrapsToTheFirst) {
  focusOn(浏览器);
  pressTab(false);
  EXPECT_EQ(focused(), 主选择夹);
  pressTab(false);
  EXPECT_EQ(focused(), MainWindowLayout().tabOrder.front());
}

// Beyond the shared cases of the page calls: a page first shown by the call has its
// controls made then, as a click on its tab makes them; the focus stays on a control the new
// page leaves in view; pages the tabs do not have and controls that are no tabbed container
// change nothing; a click on a tab is read back by the call.
TEST_F(MainWindowCases, ThePageCallsMakeThePageAsAClickDoesAndIgnoreWhatIsNoPage) {
  EXPECT_EQ(TabbedPage(kMainWindow, 主选择夹), 1);
  ASSERT_EQ(GetWindow(page(4), GW_CHILD), nullptr) << "the last page was made before it showed";
  SetTabbedPage(kMainWindow, 主选择夹, 4);
  expectTheTabsShow(4);
  EXPECT_NE(GetWindow(page(4), GW_CHILD), nullptr);
  for (UnitId control : {提醒列表框, 取消提醒按钮, 全部取消按钮}) {
    EXPECT_TRUE(shownOnScreen(control)) << std::hex << control;
  }

  focusOn(提醒列表框);
  for (int missing : {0, -1, 6}) {
    SetTabbedPage(kMainWindow, 主选择夹, missing);
    expectTheTabsShow(4);
  }
  SetTabbedPage(kMainWindow, 主选择夹, 4);  // the page shown already
  EXPECT_EQ(focused(), 提醒列表框);
  // The weather page lies under every page: its focus stays.
  focusOn(浏览器);
  SetTabbedPage(kMainWindow, 主选择夹, 3);
  expectTheTabsShow(3);
  EXPECT_EQ(focused(), 浏览器);

  showTab(2);
  EXPECT_EQ(TabbedPage(kMainWindow, 主选择夹), 2);
  EXPECT_EQ(TabbedPage(kMainWindow, 列表框), 0);
  SetTabbedPage(kMainWindow, 列表框, 1);
  expectTheTabsShow(2);
}

TEST_F(MainWindowTest, TextsUseTheTwelvePixelCjkFont) {
  for (UnitId control : {主选择夹, 月组合框, 列表框, 查询按钮, 全部选择框}) {
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(handle(control), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr) << control;
    LOGFONTW spec{};
    GetObjectW(font, sizeof(spec), &spec);
    EXPECT_EQ(spec.lfHeight, -12) << control;
    // The face draws Chinese: the glyph of 查 is there, not a replacement box.
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, font);
    WORD glyph = 0;
    GetGlyphIndicesW(dc, L"\x67E5", 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    EXPECT_NE(glyph, 0xFFFF) << "the font of " << control << " has no Chinese glyphs";
  }
}

// Train numbers, times and counts come out as solid as the Chinese beside them: drawn in
// black on white with a control's font, every pixel of the text is black or white, none
// grey (grey smoothing makes the CJK faces' thin Latin strokes faint).
TEST_F(MainWindowTest, LatinLettersAndDigitsAreDrawnInWholePixels) {
  for (UnitId control : {列表框, 月组合框, 查询按钮}) {
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(handle(control), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr) << control;
    HDC screen = GetDC(window);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 120, 16);
    ReleaseDC(window, screen);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont = SelectObject(dc, font);
    RECT all{0, 0, 120, 16};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 0, 0, L"G1234 08:05 20", 14);
    int black = 0, grey = 0;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 120; ++x) {
        const COLORREF pixel = GetPixel(dc, x, y);
        if (pixel == RGB(0, 0, 0)) {
          ++black;
        } else if (pixel != RGB(255, 255, 255)) {
          ++grey;
        }
      }
    }
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    EXPECT_GT(black, 40) << "the text drawn with the font of " << control << " is missing";
    EXPECT_EQ(grey, 0) << "the font of " << control << " draws grey pixels";
  }
}

// The rectangles of the text cells of a label's caption: 12 pixels for a double-byte
// character, 6 for a single-byte one, one line per CR LF; blank cells included.
struct Cell {
  RECT rect;
  bool blank;
};
std::vector<Cell> CellsOf(const Text& caption) {
  std::vector<Cell> cells;
  int x = 0, y = 0;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(caption[i]);
    if (byte == '\r') continue;
    if (byte == '\n') {
      x = 0;
      y += 12;
      continue;
    }
    const int width = byte >= 0x80 ? 12 : 6;
    cells.push_back({{x, y, x + width, y + 12}, byte == ' '});
    x += width;
    if (byte >= 0x80) ++i;
  }
  return cells;
}

TEST_F(MainWindowTest, BoxesLieAboveTheLegendsAndFillTheirBlanks) {
  struct Over {
    UnitId label;
    std::vector<UnitId> boxes;
  };
  const std::vector<Over> cases = {
      {透明标签1, {月组合框, 日组合框, 发站组合框, 到站组合框, 车次组合框}},
      {透明标签2, {更新时间标签}},
  };
  for (const Over& over : cases) {
    const ControlLayout& label = LayoutOf(over.label);
    for (UnitId box : over.boxes) {
      SCOPED_TRACE(std::to_string(box));
      const ControlLayout& boxLayout = LayoutOf(box);
      // The box is what the pointer finds at its centre, not the label behind it.
      POINT centre{boxLayout.left + boxLayout.width / 2,
                   boxLayout.top + boxLayout.height / 2 - ControlTop(kMainWindow, 主选择夹)};
      MapWindowPoints(handle(主选择夹), page(1), &centre, 1);
      EXPECT_EQ(ChildWindowFromPointEx(page(1), centre, CWP_SKIPINVISIBLE), handle(box));
      // Every cell of the caption that the box covers is a blank.
      const RECT boxRect{boxLayout.left - label.left, boxLayout.top - label.top,
                         boxLayout.left - label.left + boxLayout.width,
                         boxLayout.top - label.top + boxLayout.height};
      // (A full-width colon's glyph fills the left half of its cell: a box may cover the
      // right half.)
      int covered = 0;
      for (const Cell& cell : CellsOf(label.caption)) {
        RECT overlap;
        if (!IntersectRect(&overlap, &cell.rect, &boxRect)) continue;
        ++covered;
        const int width = cell.rect.right - cell.rect.left;
        EXPECT_TRUE(cell.blank || 2 * (overlap.right - overlap.left) <= width)
            << "the box covers text at " << cell.rect.left << "," << cell.rect.top;
      }
      EXPECT_GT(covered, 0) << "the box lies over no cell of the caption";
    }
  }
}

// The screen pixels of `hwnd`'s client area, top-down, 32 bits each.
std::vector<COLORREF> Capture(HWND hwnd, int width, int height) {
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  const POINT at = ScreenPoint(hwnd, 0, 0);
  BitBlt(memory, 0, 0, width, height, screen, at.x, at.y, SRCCOPY);
  std::vector<COLORREF> pixels(static_cast<std::size_t>(width) * height);
  const auto* source = static_cast<const DWORD*>(bits);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = source[i] & 0xFFFFFF;
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

TEST_F(MainWindowTest, LegendTextIsDrawnInItsCellsOnThePageBackground) {
  RedrawWindow(window, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  PumpUntilDrained();
  const ControlLayout& legend = LayoutOf(透明标签1);
  HWND label = handle(透明标签1);
  const std::vector<COLORREF> pixels = Capture(label, legend.width, legend.height);
  // Ink is clearly darker than the page's face colour, which fills the label's top-left
  // corner (the corner lies in no cell with text).
  auto brightness = [](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); };
  const int face = brightness(pixels[0]);
  auto inked = [&](const RECT& cell) {
    for (int y = cell.top; y < cell.bottom && y < legend.height; ++y) {
      for (int x = cell.left; x < cell.right && x < legend.width; ++x) {
        if (brightness(pixels[static_cast<std::size_t>(y) * legend.width + x]) < face - 150) {
          return true;
        }
      }
    }
    return false;
  };
  int lettered = 0;
  for (const Cell& cell : CellsOf(legend.caption)) {
    if (cell.blank) continue;
    ++lettered;
    EXPECT_TRUE(inked(cell.rect)) << "no ink in the cell at " << cell.rect.left << ","
                                  << cell.rect.top;
  }
  EXPECT_EQ(lettered, 8 + 1 + 1 + 9);  // 日期：2010年 月 日, then 发站： 到站： 车次：
  // On its empty middle line, between the boxes, the label shows the page through.
  EXPECT_FALSE(inked(RECT{0, 17, legend.width, 20}));
}

TEST_F(MainWindowTest, TheTabsLieUnderTheBannerFrameWhichLetsThemThrough) {
  for (int tab = 0; tab < 4; ++tab) {
    RECT item{};
    SendMessageW(handle(主选择夹), TCM_GETITEMRECT, tab, reinterpret_cast<LPARAM>(&item));
    const POINT at = ScreenPoint(handle(主选择夹), item.right - 3, (item.top + item.bottom) / 2);
    EXPECT_EQ(WindowFromPoint(at), handle(主选择夹)) << "tab " << tab;
  }
}

TEST_F(MainWindowTest, BannerReportsMovesAndReleasesInItsOwnCoordinates) {
  HWND banner = handle(跑马灯标签);
  MoveMouse(banner, 20, 8);
  ASSERT_FALSE(seen.events.empty());
  EXPECT_EQ(seen.events.back(), "banner move");
  EXPECT_EQ(seen.x, 20);
  EXPECT_EQ(seen.y, 8);
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
  MoveMouse(handle(外形框1), 600, 27);  // below the label, inside the frame
  EXPECT_EQ(seen.events.back(), "frame move");
  EXPECT_EQ(seen.x, 600);
  EXPECT_EQ(seen.y, 27);
  Click(banner, 30, 8);
  EXPECT_EQ(seen.events.back(), "banner up");
  // A move of the label by the program is seen where the pointer next finds it.
  SetControlLeft(kMainWindow, 跑马灯标签, 200);
  EXPECT_EQ(ControlLeft(kMainWindow, 跑马灯标签), 200);
  MoveMouse(handle(外形框1), 210, 15);
  EXPECT_EQ(seen.events.back(), "banner move");
  EXPECT_EQ(seen.x, 10);
}

TEST_F(MainWindowTest, QueryButtonRaisesEveryClick) {
  Click(handle(查询按钮), 28, 12);
  EXPECT_EQ(std::count(seen.events.begin(), seen.events.end(), "query"), 1);
  // A second click at once, which the system takes for a double click.
  Click(handle(查询按钮), 28, 12);
  EXPECT_EQ(std::count(seen.events.begin(), seen.events.end(), "query"), 2);
}

TEST_F(MainWindowTest, BrowserIsTheSystemsAndItsNavigationIsObservable) {
  EXPECT_TRUE(BrowserEmbedded(kMainWindow, 浏览器)) << "no web browser object in the control";
  EXPECT_EQ(BrowserAddress(kMainWindow, 浏览器), "");
  BrowserNavigate(kMainWindow, 浏览器, "http://127.0.0.1:9/m/pn12/weather.htm");
  EXPECT_EQ(BrowserAddress(kMainWindow, 浏览器), "http://127.0.0.1:9/m/pn12/weather.htm");
  PumpUntilDrained();
  std::vector<Text> recorded;
  SetBrowserNavigationRecorder([&](const Text& address) { recorded.push_back(address); });
  const Text lookup = "http://127.0.0.1:9/weather/get.asp?city="_gbk + "上海"_gbk;
  BrowserNavigate(kMainWindow, 浏览器, lookup);
  EXPECT_EQ(recorded, std::vector<Text>{lookup});
  EXPECT_EQ(BrowserAddress(kMainWindow, 浏览器), lookup);
}

TEST_F(MainWindowTest, HyperlinkHandsItsTargetToTheShellSeam) {
  std::vector<Text> opened;
  SetOpenAddressRecorder([&](const Text& address) { opened.push_back(address); });
  OpenHyperlink(kMainWindow, 超级链接框1);
  EXPECT_EQ(opened, std::vector<Text>{HomePageAddress()});
  EXPECT_FALSE(IsWindowVisible(handle(超级链接框1)));
}

}  // namespace
