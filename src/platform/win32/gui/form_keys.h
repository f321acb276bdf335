// The keys of a window beyond Tab and the arrows: Enter in the form's boxes and buttons,
// F5, the keys that switch the pages of its tabbed container, and Alt+F4.
#pragma once

#include "runtime_state.h"

// Handles a key that is one of these, in the window it was typed in; false when the
// message is not such a key.
bool HandleFormKey(const MSG& message);
