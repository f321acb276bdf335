// Telling the user of news while the window may be out of sight: a desktop notification
// with the program's icon, the window asking for attention, and the system's bell.
//
// Linux: a notification through the desktop's notification service on the session bus
// (org.freedesktop.Notifications, Notify), the window's urgency hint and the bell.
// Windows: a balloon of the program's icon in the notification area, the window's taskbar
// button flashing, and the system's sound for information.
#pragma once

#include "platform/gui_layout.h"
#include "platform/text.h"

// Shows `summary` and `body` (GBK) with the program's icon `icon` (the name of its icon in the
// desktop's icon theme; Windows shows the window's own icon) as a notification of `window`,
// makes the window ask for attention and sounds the bell once. Returns at once: the notification
// service is not waited for, and where none answers (no session bus, no such service) the attention
// and the bell come all the same and nothing fails.
void NotifyUser(WindowId window, const Text& summary, const Text& body, const Text& icon);

// The user activated a notification (clicked it or its balloon): the runtime has brought its
// window forward and calls `handler`, which may show the page the news belongs to. Null
// removes the handler.
void SetNotificationActivatedHandler(void (*handler)());

// The menu of the notifications' icon (Windows: the right-click menu of the program's icon in
// the notification area): `showCaption` brings the window forward as a click on the icon does,
// `cancelCaption` (GBK both) calls `cancelAll`. Linux shows no icon of its own, so it has no
// menu to offer; the call only keeps nothing there.
void SetNotificationMenu(const Text& showCaption, const Text& cancelCaption, void (*cancelAll)());
// No more news will come (the last watch has ended): Windows takes the program's icon out of
// the notification area until the next notification; Linux has no icon to take away.
void EndNotifications();
