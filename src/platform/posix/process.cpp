#include "platform/process.h"

#include <unistd.h>

bool ProcessRunsAsSuperuser() {
  return geteuid() == 0;
}
