// The program's icon in the notification area, whose balloons tell the user of news, and
// the seam through which tests see what reaches the shell instead of the shell itself.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// The shell's calls need the declarations above.
#include <shellapi.h>

#include <functional>

// The message that the shell sends to the icon's window, its lParam the mouse or balloon
// message (NIN_BALLOONUSERCLICK when the balloon is clicked).
constexpr UINT kNotifyIconMessage = WM_APP + 40;

// When set, every Shell_NotifyIconW call goes to `sink` instead, which answers for the shell;
// an empty function gives the calls back to the shell.
void SetNotifyIconSinkForTesting(
    std::function<BOOL(DWORD message, const NOTIFYICONDATAW& data)> sink);
// The hidden window that receives the icon's messages, or null before the first notification.
HWND NotifyIconWindow();
// Takes the icon out of the notification area, if it is there.
void RemoveNotifyIcon();
