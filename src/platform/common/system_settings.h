// The system's half of the settings reader (platform/settings.h): reading the settings
// file only when it is a regular file of bounded size, and never waiting on it. What the
// reader says about each outcome is common/settings.cpp's.
#pragma once

#include <cstddef>
#include <string>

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
