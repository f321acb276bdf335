// The surfaces of the Win32 GUI runtime: the main window, the page layers and the shape
// box are plain windows in the scheme's face colour that hand their children's
// notifications to the runtime as events.
#pragma once

#include <windows.h>

const wchar_t* SurfaceClassName();
// Registers the surfaces' window class; once, at the runtime's start.
void RegisterSurfaceClass();
// Reports the pointer moves and left-button releases over the control's window `hwnd` as
// its events, in its client coordinates, and the pointer leaving it.
void RelayMouseEvents(HWND hwnd);
