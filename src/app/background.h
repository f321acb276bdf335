// The program in the background: where a status icon can be shown, closing the window while
// trains are watched may hide it instead, the watches going on with the status icon in its
// place; activating the icon or a notification, or starting the program again, brings the
// window back on the page 有票提醒.
#pragma once

#include <cstddef>

#include "platform/text.h"

// Listens for later starts of the program, which bring this window forward.
void SetUpBackground();
// Asked as the window closes while `running` (> 0) watches run: true lets it close (the
// watches then end), false keeps it, shown or hidden in the background.
bool MayCloseWhileWatching(std::size_t running);
// The watches' board has changed: the status icon's tip follows; once no watch runs, the
// program in the background has nothing left to do and ends.
void BackgroundWatchesChanged(std::size_t running);
// Brings the window forward on the page 有票提醒, out of the background if it was there.
void ShowWindowOnWatchPage();

// The question of closing in the background, and the status icon's tip, for `running` watches.
Text BackgroundQuestion(std::size_t running);
Text BackgroundTip(std::size_t running);
