// Facts about the running process.
#pragma once

// True when the process runs with the superuser's rights.
bool ProcessRunsAsSuperuser();
