// The system's half of the local clock (platform/local_clock.h): each system's backend
// reads today's date from its own local time; the test seam lives in common/.
#pragma once

#include "platform/local_clock.h"

// Today's date on the system's local clock.
LocalDate SystemLocalDate();
