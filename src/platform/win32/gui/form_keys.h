// The keys of a window beyond Tab and the arrows: Enter in the form's boxes and buttons,
// F5, and the keys that switch the pages of its tabbed container.
#pragma once

#include "runtime_state.h"

// Handles a key that is one of these, in the window it was typed in; false when the
// message is not such a key.
bool HandleFormKey(const MSG& message);
