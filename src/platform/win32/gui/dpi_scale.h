// The scale of a window: layouts and the program speak in units of a 96-DPI screen, and
// each window turns them into its own pixels at the DPI of the monitor it is on. The
// system calls for the DPI of a window are newer than the oldest system the program runs
// on; they are looked up when first needed, and the system DPI serves without them.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// The DPI the layouts are made for: at this DPI a unit is a pixel.
constexpr int kLayoutDpi = 96;

// The least scale a window is shrunk to so that it fits its monitor's work area: half the
// layout's own size. Below it no text can be read; a window that does not fit even then
// keeps it.
constexpr int kLeastFittingDpi = kLayoutDpi / 2;
// The steps of a shrunk window's scale (see FittingDpi).
constexpr int kFittingDpiStep = kLayoutDpi / 6;

struct DpiScale {
  // The DPI the layout is scaled at: the monitor's, or less where the layout at the
  // monitor's DPI would not fit its work area (fonts and lines with it).
  int dpi = kLayoutDpi;
  // The DPI of the monitor, at which the system draws the window's frame.
  int monitorDpi = kLayoutDpi;
  // A length in layout units as pixels, and back (rounded to the nearest).
  int Pixels(int units) const { return MulDiv(units, dpi, kLayoutDpi); }
  int Units(int pixels) const { return MulDiv(pixels, kLayoutDpi, dpi); }
  // The width of a drawn line: one pixel at 96 DPI, whole pixels wider from 192 on.
  int Line() const { return dpi >= 2 * kLayoutDpi ? dpi / kLayoutDpi : 1; }
};

// The scale of the window `window` (the layout's identifier), or that of 96 DPI when
// there is no such window.
DpiScale ScaleOfWindow(int window);
// The DPI the window `hwnd` is shown at: its monitor's where the system says so, else
// the system's (the DPI that tests give the runtime, when they give one).
int DpiOfWindow(HWND hwnd);
// Asks the system to let the thread's windows follow the DPI of their monitors, where it
// can.
void FollowMonitorDpi();
// The size of a top-level window of `style` and `extendedStyle` whose client area is
// `client` (in pixels) at `dpi`.
SIZE WindowSizeForClient(SIZE client, DWORD style, DWORD extendedStyle, int dpi);
// The work area of the monitor that holds the most of `place` (screen pixels).
RECT WorkAreaOf(const RECT& place);
// The scale at which a window of `style` and `extendedStyle`, whose client area is
// `clientUnits` in layout units, fits `workArea` whole in the frame the system draws at
// `monitorDpi`: `monitorDpi` where it fits there, else the largest DPI below it that fits,
// and never less than kLeastFittingDpi.
int FittingDpi(SIZE clientUnits, int monitorDpi, const RECT& workArea, DWORD style,
               DWORD extendedStyle);
// `size` placed at `corner` and moved, where it sticks out, into `workArea` as far as it can.
RECT PlaceInWorkArea(POINT corner, SIZE size, const RECT& workArea);
