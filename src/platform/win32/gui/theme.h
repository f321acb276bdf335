// The colour schemes and the fonts of the Win32 GUI runtime.
#pragma once

#include "runtime_state.h"

// The colours of one scheme. Surfaces are filled with `face`; push buttons are drawn
// from `buttonTop` to `buttonBottom` with an `edge` frame.
struct Scheme {
  COLORREF face;
  COLORREF buttonTop;
  COLORREF buttonBottom;
  COLORREF buttonHot;
  COLORREF edge;
  COLORREF highlight;
  COLORREF text;
};

const Scheme& CurrentScheme();
HBRUSH FaceBrush();
HBRUSH WhiteBrush();
// A brush of `colour`, kept for the life of the process.
HBRUSH SolidBrushOf(COLORREF colour);
COLORREF ColourRefOf(const Rgb& rgb);

// The font of a control: the layout's face when installed, else the first CJK face
// found, with characters of the given height in layout units, in pixels at `scale`.
HFONT ControlFont(const std::optional<FontChoice>& choice, const DpiScale& scale);
// The face name that ControlFont settled on for the default font.
std::wstring DefaultFontFace();
