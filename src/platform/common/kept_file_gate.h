// The test's gate between writing a kept file's temporary file and renaming it into place
// (see SetKeptFileRenameGateForTesting), asked by each system's WriteKeptFile.
#pragma once

// True when the write may go on to the rename.
bool KeptFileMayRename();
