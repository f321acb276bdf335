// Running on with the window out of sight: a question of three answers, the program's status
// icon (Linux: a StatusNotifierItem, shown where a watcher answers on the session bus;
// Windows: the program's icon in the notification area, the one its notifications use), the
// window hidden and brought back, and one running instance per user, which a later start
// brings forward instead of starting a second.
#pragma once

#include <functional>

#include "platform/gui_layout.h"
#include "platform/text.h"

// Asks `question` (GBK) in a modal box over `window`, titled with the window's title, with
// three buttons: `first`, `second` and `cancel`; `cancel` has the focus and answers Enter,
// Escape and closing the box. Returns 1 or 2 for the first two buttons, 0 for `cancel`.
int AskUserChoice(WindowId window, const Text& question, const Text& first, const Text& second,
                  const Text& cancel);
// When set, AskUserChoice shows no box: it hands the question to `answerer` and returns its
// answer.
void SetChoiceAnswerer(std::function<int(const Text& question)> answerer);

// Whether the desktop can show the program's status icon now.
bool StatusIconAvailable();

// The status icon's tip and its menu: `showCaption` (the default item) brings the window
// forward as activating the icon does, then calls `activated`; `cancelCaption` calls
// `cancelAll`; `quitCaption` calls `quit`. Every caption is GBK.
struct StatusIconMenu {
  Text showCaption, cancelCaption, quitCaption;
  void (*activated)() = nullptr;
  void (*cancelAll)() = nullptr;
  void (*quit)() = nullptr;
};
// Shows the status icon of `window` with tip `tip` (GBK), or changes the tip of the one shown.
void ShowStatusIcon(WindowId window, const Text& tip, const StatusIconMenu& menu);
// Takes the status icon away, if it is there (on Windows the notifications' own icon stays
// while they need it).
void RemoveStatusIcon();
// Whether the status icon is shown, and its tip (GBK).
bool StatusIconShown();

// Hides `window`: it stays, its timers and requests go on, and nothing of it is on the
// desktop or the taskbar until BringWindowForward.
void HideWindowInBackground(WindowId window);
// Shows `window` (again), restored if minimised, raised and active.
void BringWindowForward(WindowId window);
// Whether `window` is open and shown.
bool WindowShown(WindowId window);
// Closes `window` as the program does: no close guard is asked. The last window closing
// ends the message loop.
void EndWindow(WindowId window);

// Called once at the start of a process, before the runtime starts. True when this process
// is the program's only running instance for this user (it holds that claim until it ends);
// false when another one runs, which has been asked to come forward.
bool ClaimSingleInstance();
// A later start asks this instance to come forward: the runtime brings `window` forward and
// then calls `handler` (may be null), on the event loop. Only after ClaimSingleInstance
// returned true.
void ListenForLaterStarts(WindowId window, void (*handler)());
