// Facts about the running process.
#pragma once

#include "platform/text.h"

// True when the process runs with the superuser's rights.
bool ProcessRunsAsSuperuser();
// Gives the user what a command-line option asked for (the help or the version; ASCII
// text, lines ending in LF): on standard output, and on Windows, where the program has no
// console, in a message box as well.
void ShowCommandLineAnswer(const Text& text);
