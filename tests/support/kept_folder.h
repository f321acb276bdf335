// The settings folder of a test process: one of its own, so that the files the program
// keeps there between runs (the watches, the last form) neither come from the user's
// folder nor pass between test processes that run side by side; and emptied of those files
// before each test, so that no test's window restores what an earlier test kept.
#pragma once

#include <string>

// Points XDG_CONFIG_HOME (APPDATA on Windows) at a fresh folder of this process, with no
// settings file in it, and empties it before every test; the folder goes at exit.
void UseTestKeptFolder();

// The folder UseTestKeptFolder set up.
const std::string& TestKeptFolder();
