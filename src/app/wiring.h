// Which control event runs which handler.
#pragma once

#include <vector>

#include "platform/gui_runtime.h"

const std::vector<WiringRow>& MainWindowWiring();
