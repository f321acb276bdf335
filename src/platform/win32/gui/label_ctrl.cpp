// A label without a background, drawn in character cells (12 units high unless its font
// says otherwise): every double-byte character takes a full cell, every single-byte one
// half a cell, and lines are one cell high. The cells make blanks line up with the boxes
// placed over them.
// The Windows headers come first, through the runtime's own header.
#include "controls.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "gbk_wide.h"
#include "platform/caption_lines.h"
#include "theme.h"

namespace {

constexpr wchar_t kLabelClass[] = L"QuenlorTransparentLabel";

// Draws the caption of `label` into `dc`, whose origin is (dx, dy) from the label's
// top-left corner: the lines that CaptionLines gives, as far as they show in `width` by
// `height`, each character centred in its cell.
void DrawCells(HDC dc, const ControlRecord& label, int width, int height, int dx, int dy) {
  const Text& caption = label.caption;
  const int fullCell = std::max(1, ScaleOf(label).Pixels(StateOf<LabelState>(label)->cellHeight));
  const int halfCell = fullCell / 2;
  // A label one line high never wraps; a taller one wraps at its width.
  const bool wraps = height >= 2 * fullCell;
  HGDIOBJ oldFont = SelectObject(dc, label.font);
  SetTextColor(dc, label.textColour ? ColourRefOf(*label.textColour) : RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  // The glyphs sit on a baseline a sixth of the cell above its bottom (two pixels of
  // descent in a 12-pixel cell).
  const int baseline = std::min<int>(metrics.tmAscent, fullCell - fullCell / 6);
  int lineTop = 0;
  // Only the lines that show are laid out, each as far as it shows.
  for (const CaptionLine& line : ShownCaptionLines(caption, fullCell, wraps, width, height)) {
    if (lineTop >= height) break;
    int x = 0;
    for (std::size_t i = line.begin; i < line.end && x < width;) {
      const bool wide = static_cast<unsigned char>(caption[i]) >= 0x80 && i + 1 < line.end;
      const std::size_t length = wide ? 2 : 1;
      const int cell = wide ? fullCell : halfCell;
      if (caption[i] != ' ') {
        const std::wstring glyph = WideFromGbk(caption.substr(i, length));
        // Centre the glyph in its cell, so that narrow Latin glyphs keep the cell grid.
        SIZE advance{};
        GetTextExtentPoint32W(dc, glyph.data(), static_cast<int>(glyph.size()), &advance);
        TextOutW(dc, dx + x + (cell - advance.cx) / 2, dy + lineTop + baseline, glyph.data(),
                 static_cast<int>(glyph.size()));
      }
      x += cell;
      i += length;
    }
    lineTop += fullCell;
  }
  SelectObject(dc, oldFont);
}

const ControlRecord* LabelOf(HWND hwnd) {
  const ControlRecord* record = ControlOfHandle(hwnd);
  return record != nullptr && StateOf<LabelState>(*record) != nullptr ? record : nullptr;
}

// What lies behind the label shows through: the surface's face and the captions of the
// labels under it.
void PaintLabel(HWND hwnd) {
  PAINTSTRUCT paint;
  HDC target = BeginPaint(hwnd, &paint);
  RECT client;
  GetClientRect(hwnd, &client);
  const int width = client.right, height = client.bottom;
  HDC dc = CreateCompatibleDC(target);
  HBITMAP bitmap = CreateCompatibleBitmap(target, std::max(1, width), std::max(1, height));
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  FillRect(dc, &client, FaceBrush());
  const RECT self = PlaceOf(hwnd);
  // Siblings from the bottom of the stack up to this label.
  for (HWND below = GetWindow(hwnd, GW_HWNDLAST); below != nullptr && below != hwnd;
       below = GetWindow(below, GW_HWNDPREV)) {
    const ControlRecord* other = LabelOf(below);
    if (other == nullptr || !IsWindowVisible(below)) continue;
    const RECT place = PlaceOf(below);
    RECT overlap;
    if (!IntersectRect(&overlap, &place, &self)) continue;
    const int saved = SaveDC(dc);
    const int dx = place.left - self.left, dy = place.top - self.top;
    IntersectClipRect(dc, dx, dy, dx + place.right - place.left, dy + place.bottom - place.top);
    DrawCells(dc, *other, place.right - place.left, place.bottom - place.top, dx, dy);
    RestoreDC(dc, saved);
  }
  if (const ControlRecord* label = LabelOf(hwnd)) DrawCells(dc, *label, width, height, 0, 0);
  BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  EndPaint(hwnd, &paint);
}

LRESULT CALLBACK LabelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      PaintLabel(hwnd);
      return 0;
    case WM_SETCURSOR: {
      HCURSOR shape = BusyCursorOrNull();
      if (shape == nullptr) {
        const ControlRecord* label = LabelOf(hwnd);
        const bool hand = label != nullptr && StateOf<LabelState>(*label)->handPointer;
        shape = LoadCursorW(nullptr, hand ? IDC_HAND : IDC_ARROW);
      }
      SetCursor(shape);
      return TRUE;
    }
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

void RegisterLabelClass() {
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXW label{};
  label.cbSize = sizeof(label);
  label.lpfnWndProc = LabelProc;
  label.hInstance = GetModuleHandleW(nullptr);
  label.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  label.lpszClassName = kLabelClass;
  registered = RegisterClassExW(&label) != 0;
}

ControlRecord* LabelRecord(WindowId window, UnitId label) {
  ControlRecord* record = FindControl(window, label);
  return record != nullptr && record->kind == ControlKind::TransparentLabel ? record : nullptr;
}

}  // namespace

Rgb LabelTextColour(WindowId window, UnitId label) {
  const ControlRecord* record = LabelRecord(window, label);
  return record != nullptr && record->textColour ? *record->textColour : Rgb{};
}

void SetLabelTextColour(WindowId window, UnitId label, const Rgb& colour) {
  ControlRecord* record = LabelRecord(window, label);
  if (record == nullptr) return;
  record->textColour = colour;
  if (record->hwnd != nullptr) RepaintLabel(*record);
}

HWND CreateTransparentLabel(HWND parent, const ControlLayout& layout, ControlRecord& record) {
  RegisterLabelClass();
  LabelState& own = record.own.emplace<LabelState>();
  own.cellHeight = std::max(1, layout.font ? layout.font->characterHeight : 12);
  own.handPointer = layout.handPointer;
  return CreateControlWindow(
      parent, layout, record,
      {.windowClass = kLabelClass, .style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_GROUP});
}

void RepaintLabel(const ControlRecord& record) {
  HWND hwnd = record.hwnd;
  InvalidateRect(hwnd, nullptr, FALSE);
  // The labels above this one show its caption through: they draw again too.
  const RECT self = PlaceOf(hwnd);
  for (HWND above = GetWindow(hwnd, GW_HWNDPREV); above != nullptr;
       above = GetWindow(above, GW_HWNDPREV)) {
    if (LabelOf(above) == nullptr) continue;
    const RECT place = PlaceOf(above);
    RECT overlap;
    if (IntersectRect(&overlap, &place, &self)) InvalidateRect(above, nullptr, FALSE);
  }
}
