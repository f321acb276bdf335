// The program's command-line options: --help (on Windows also /?) and --version, which
// answer and end the program before any window opens. Every other argument is left to the
// GUI toolkit.
#pragma once

#include <optional>

#include "platform/text.h"

// The answer to the arguments (argv[1] on), when one of them is --help or --version (the
// first of them counts); none otherwise.
std::optional<Text> CommandLineAnswer(int argc, const char* const* argv);
// The two answers.
Text HelpText();
Text VersionText();
