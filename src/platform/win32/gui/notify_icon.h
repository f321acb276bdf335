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
#include <optional>
#include <string>

#include "platform/background.h"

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

// Whether the shell has a notification area to show the icon in. When a test has said so
// (SetNotifyIconAreaForTesting), what it said; else, with a sink set, there is one.
bool NotifyIconAreaAvailable();
// An empty value gives the question back to the shell (or the sink).
void SetNotifyIconAreaForTesting(std::optional<bool> present);
// The icon stands for the program running in the background: shown with tip `tip`, its menu
// that of `menu` (显示窗口, 全部取消, 退出), until EndNotifyIconStatus; it then goes unless a
// notification still needs it.
void ShowNotifyIconStatus(WindowId owner, const std::wstring& tip, const StatusIconMenu& menu);
void EndNotifyIconStatus();
bool NotifyIconStatusShown();
