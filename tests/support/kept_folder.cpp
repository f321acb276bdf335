/*
 * Points the settings environment variable at a temporary folder named after the process id, then
 * arranges two cleanups: a listener that deletes the program's subfolder before each test, and an
 * exit handler that deletes the whole root. All of them share the path held in Folder().
 */
#include "support/kept_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace {

std::string& Folder() {
  static std::string folder;
  return folder;
}

// The program's own folder under the settings root, where the kept files lie.
std::filesystem::path ProgramFolder() {
  return std::filesystem::path(Folder()) / "quenlor";
}

class EmptyBeforeEachTest : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    std::error_code ignored;
    std::filesystem::remove_all(ProgramFolder(), ignored);
  }
};

void RemoveFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(Folder(), ignored);
}

}  // namespace

void UseTestKeptFolder() {
#ifdef _WIN32
  const int process = _getpid();
#else
  const int process = static_cast<int>(getpid());
#endif
  std::error_code ignored;
  const std::filesystem::path root =
      std::filesystem::temp_directory_path(ignored) / ("quenlor-tests-" + std::to_string(process));
  // Process ids are reused, so a killed run may have left a folder of this name.
  std::filesystem::remove_all(root, ignored);
  std::filesystem::create_directories(root, ignored);
  Folder() = root.string();
#ifdef _WIN32
  _putenv_s("APPDATA", Folder().c_str());
#else
  setenv("XDG_CONFIG_HOME", Folder().c_str(), /*overwrite=*/1);
#endif
  testing::UnitTest::GetInstance()->listeners().Append(new EmptyBeforeEachTest);
  // Registered after Folder() has built its static string, so the handler runs before that string
  // is destroyed.
  std::atexit(RemoveFolder);
}

const std::string& TestKeptFolder() {
  return Folder();
}
