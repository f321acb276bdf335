#include "theme.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "gbk_wide.h"

namespace {

// Olive green, the scheme the program runs in, then the blue and the silver ones.
constexpr Scheme kOliveGreen{RGB(236, 236, 216), RGB(250, 251, 240), RGB(222, 226, 194),
                             RGB(240, 243, 220), RGB(128, 141, 92),  RGB(143, 160, 100),
                             RGB(0, 0, 0)};
constexpr Scheme kBlue{RGB(236, 233, 216), RGB(252, 252, 254), RGB(224, 228, 240),
                       RGB(240, 244, 252), RGB(90, 110, 160),  RGB(49, 106, 197),
                       RGB(0, 0, 0)};
constexpr Scheme kSilver{RGB(224, 223, 227), RGB(252, 252, 252), RGB(236, 236, 240),
                         RGB(246, 246, 248), RGB(120, 120, 130), RGB(178, 180, 191),
                         RGB(0, 0, 0)};

Scheme& Current() {
  static Scheme scheme = kOliveGreen;
  return scheme;
}

// The CJK faces tried in turn: the serif face whose metrics the layouts' 12-pixel cells
// are made for, and its closest relatives that a system may have instead.
const wchar_t* const kCjkFaces[] = {
    L"SimSun",
    L"\x5B8B\x4F53" /* 宋体 */,
    L"NSimSun",
    L"AR PL UMing CN",
    L"AR PL UMing TW",
    L"AR PL UMing HK",
    L"Noto Serif CJK SC",
    L"Noto Sans CJK SC",
    L"WenQuanYi Zen Hei",
    L"Microsoft YaHei",
};

int CALLBACK CollectFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM into) {
  reinterpret_cast<std::set<std::wstring>*>(into)->insert(font->lfFaceName);
  return 1;
}

const std::set<std::wstring>& InstalledFaces() {
  static const std::set<std::wstring> faces = [] {
    std::set<std::wstring> found;
    LOGFONTW query{};
    query.lfCharSet = DEFAULT_CHARSET;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &query, CollectFace, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
  }();
  return faces;
}

// The first face of `wanted` (then of the CJK list) that is installed; the empty name
// (any face of the GB2312 set) when none is.
std::wstring SettleFace(const std::wstring& wanted) {
  const std::set<std::wstring>& installed = InstalledFaces();
  if (!wanted.empty() && installed.count(wanted)) return wanted;
  for (const wchar_t* face : kCjkFaces) {
    if (installed.count(face)) return face;
  }
  return std::wstring();
}

}  // namespace

const Scheme& CurrentScheme() {
  return Current();
}

HBRUSH SolidBrushOf(COLORREF colour) {
  static std::map<COLORREF, HBRUSH> brushes;
  auto found = brushes.find(colour);
  if (found != brushes.end()) return found->second;
  HBRUSH brush = CreateSolidBrush(colour);
  brushes.emplace(colour, brush);
  return brush;
}

HBRUSH FaceBrush() {
  return SolidBrushOf(Current().face);
}
HBRUSH WhiteBrush() {
  return SolidBrushOf(RGB(255, 255, 255));
}
COLORREF ColourRefOf(const Rgb& rgb) {
  return RGB(rgb.red, rgb.green, rgb.blue);
}

HFONT ControlFont(const std::optional<FontChoice>& choice, const DpiScale& scale) {
  static std::map<std::tuple<std::wstring, int, bool>, HFONT> fonts;
  const std::wstring face = SettleFace(choice ? WideFromGbk(choice->face) : std::wstring());
  const int height =
      scale.Pixels(choice && choice->characterHeight > 0 ? choice->characterHeight : 12);
  const bool bold = choice && choice->bold;
  const auto key = std::make_tuple(face, height, bold);
  auto found = fonts.find(key);
  if (found != fonts.end()) return found->second;
  LOGFONTW font{};
  font.lfHeight = -height;  // the character height, without internal leading
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  font.lfCharSet = GB2312_CHARSET;
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  // Drawn without smoothing: the CJK faces' Latin letters and digits have hairline strokes
  // that grey smoothing (Wine's default over AR PL UMing) turns thin, grey and unevenly
  // spaced at 12 pixels, while whole pixels keep them black, even and as legible as the
  // Chinese beside them, as SimSun's own bitmaps are on Windows.
  font.lfQuality = NONANTIALIASED_QUALITY;
  font.lfPitchAndFamily = DEFAULT_PITCH | FF_ROMAN;
  lstrcpynW(font.lfFaceName, face.c_str(), LF_FACESIZE);
  HFONT made = CreateFontIndirectW(&font);
  fonts.emplace(key, made);
  return made;
}

std::wstring DefaultFontFace() {
  return SettleFace(std::wstring());
}

namespace {

BOOL CALLBACK RepaintChild(HWND child, LPARAM) {
  InvalidateRect(child, nullptr, TRUE);
  return TRUE;
}

}  // namespace

void ApplyVisualTheme(int scheme) {
  Current() = scheme == 1 ? kBlue : scheme == 3 ? kSilver : kOliveGreen;
  // Every surface and control asks for its colours when it paints: repainting is enough.
  // A window not shown yet paints whole when it is shown: it needs no repaint now.
  for (auto& [id, window] : Core().windows) {
    HWND hwnd = static_cast<WindowRecord&>(*window).hwnd;
    if (hwnd == nullptr || !IsWindowVisible(hwnd)) continue;
    InvalidateRect(hwnd, nullptr, TRUE);
    EnumChildWindows(hwnd, RepaintChild, 0);
  }
}
