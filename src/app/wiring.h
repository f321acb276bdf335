// Which control event runs which handler.
#pragma once

#include <vector>

#include "platform/gui_runtime.h"

const std::vector<WiringRow>& MainWindowWiring();
// The items of the result list's context menu.
std::vector<ListMenuItem> ResultListMenu();
