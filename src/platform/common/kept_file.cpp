// The system-independent half of the kept files: where they lie, and the test's gate.
#include "platform/kept_file.h"
#include "platform/common/kept_file_gate.h"
#include "platform/settings.h"

#include <utility>

namespace {

std::function<bool()>& Gate() {
  static std::function<bool()> gate;
  return gate;
}

}  // namespace

std::string KeptFilePath(const std::string& name) {
  const std::string settings = SettingsFilePath();
  const std::size_t slash = settings.find_last_of("/\\");
  if (settings.empty() || slash == std::string::npos) return {};
  return settings.substr(0, slash + 1) + name;
}

void SetKeptFileRenameGateForTesting(std::function<bool()> gate) {
  Gate() = std::move(gate);
}

bool KeptFileMayRename() {
  return !Gate() || Gate()();
}
