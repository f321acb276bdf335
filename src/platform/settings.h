// Where the user's settings file lies, and a reading of it that never waits and never
// takes more than it is allowed to. What the file says, and what the program makes of
// it, is the program's own (settings/program_settings.h).
//
// The settings file is SettingsFilePath():
//   POSIX:   $XDG_CONFIG_HOME/quenlor/quenlor.conf, or ~/.config/quenlor/quenlor.conf when
//            XDG_CONFIG_HOME is unset, empty or not an absolute path
//   Windows: %APPDATA%\quenlor\quenlor.conf
// and empty when neither gives a folder. The path is UTF-8 on every system (on Windows the
// folder is read as UTF-16 and converted), as the messages that name it are.
#pragma once

#include <cstddef>
#include <string>

std::string SettingsFilePath();

enum class SettingsFileState {
  kRead,        // `bytes` holds the whole file
  kMissing,     // there is no file (or no folder for it)
  kNotRegular,  // a folder, FIFO, device or socket; `kind` names it
  kTooLarge,    // larger than the limit
  kUnreadable,  // it could not be opened or read; `error` is the errno value
};

struct SettingsFileBytes {
  SettingsFileState state = SettingsFileState::kMissing;
  std::string bytes;
  const char* kind = "";  // "a folder", "a FIFO", ...
  int error = 0;
};

// Reads the file at `path` when it is a regular file (links followed) of at most `limit`
// bytes. Nothing else is read, and opening never blocks (a FIFO with no writer, say).
SettingsFileBytes ReadSettingsFileBytes(const std::string& path, std::size_t limit);
