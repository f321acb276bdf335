// The program's entry, the start window, and the exit routine.
#pragma once

#include <string>
#include <vector>

#include "platform/gui_runtime.h"

// The environment variable that, set to any non-empty value, lets the browser engine's own
// messages through to the terminal.
inline constexpr const char* kBrowserMessagesVariable = "QUENLOR_BROWSER_MESSAGES";

// The runtime's options for this process: the web pages keep their sandbox, except in a
// process of the superuser, which the browser engine cannot sandbox; the engine's own
// messages are shown only when kBrowserMessagesVariable asks for them.
RuntimeOptions ProgramRuntimeOptions();
// Starts the runtime (when not started yet), installs the exit routine, loads the main
// window and runs the message loop until the window is closed. Returns 0.
int ProgramEntry();
// The same with a given start window; a start window that cannot be loaded ends the
// process through the runtime's fatal-error box.
int RunStartWindow(const WindowLayout& layout, const std::vector<WiringRow>& wiring);
// Builds the main window from its layout and wiring, as the program does at start.
bool LoadMainWindow();
// The exit routine: releases HttpProxy, HttpUserName and HttpPassword, in this order,
// each only if it holds storage.
void ReleaseSharedTexts();

// Where the bundled sample service lies: beside the program (the build tree, the Windows
// folder), else in the installed tree's libexec/quenlor; the first of them when neither
// holds it.
std::string SampleServicePath();
// With no ticket host set (neither the environment nor the settings file gives one),
// starts the sample service at `path` on a free loopback port and makes it every host that
// is not set, saying so in one line on standard error; returns true when it runs then. A
// set ticket host starts nothing. Called from the main thread, before the runtime starts.
bool StartSampleServiceWhenNoHost(const std::string& path);
// Stops the sample service that the above started, and takes its host back.
void StopSampleService();
