// The soundness of a window layout (platform/gui_layout.h), checked the same way by every
// GUI runtime before it builds a window.
#pragma once

#include "platform/gui_layout.h"

// The kinds of control that other controls sit on.
bool IsContainer(ControlKind kind);

// The layout is well formed: identifiers unique and neither 0 nor the window's, every
// parent a container listed in the layout (or the window), every page of a tabbed
// container one it has, and every chain of parents ending at the window (no control is its
// own parent, nor its parent's parent ...).
bool LayoutIsSound(const WindowLayout& layout);
