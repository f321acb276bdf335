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

struct DpiScale {
  int dpi = kLayoutDpi;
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
