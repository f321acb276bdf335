/*
 * Reads process rights from POSIX, writes answers through stdio.
 */
#include "platform/process.h"

#include <unistd.h>

#include <cstdio>

bool ProcessRunsAsSuperuser() {
  // The effective id also counts setuid-root starts.
  return geteuid() == 0;
}

void ShowCommandLineAnswer(const Text& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}
