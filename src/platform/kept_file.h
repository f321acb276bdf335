// Small files that the program keeps between runs beside the settings file (the watched
// trains, the last form): read whole and only when they are regular files of bounded size,
// and written whole and atomically, so that a reader never meets half a file.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// The path of the kept file `name` in the settings file's folder; empty when there is no
// settings folder.
std::string KeptFilePath(const std::string& name);

enum class KeptFileState {
  kRead,        // `bytes` holds the whole file
  kMissing,     // there is no file (or no folder for it)
  kNotRegular,  // a folder, FIFO, device or socket
  kTooLarge,    // larger than the limit
  kUnreadable,  // it could not be opened or read
};

struct KeptFileBytes {
  KeptFileState state = KeptFileState::kMissing;
  std::string bytes;
};

// Reads the file at `path` when it is a regular file of at most `limit` bytes; opening
// never waits (on a FIFO with no writer, say).
KeptFileBytes ReadKeptFile(const std::string& path, std::size_t limit);

// Writes `bytes` as the whole file at `path`: into a temporary file in the same folder,
// flushed to the disk where the system can, then renamed over the old one, so that the
// path holds either the old file or the new one, never a part. The folder is made when it
// is missing. False when the file could not be written; the old one stays then.
bool WriteKeptFile(const std::string& path, const std::string& bytes);

// For tests: called after the temporary file is written and before it is renamed into
// place; when it returns false the write stops there, as a run that ends at that moment
// would, leaving the temporary file behind and the old file in place. Empty: no stop.
void SetKeptFileRenameGateForTesting(std::function<bool()> gate);
