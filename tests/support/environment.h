// Setting the process's environment from a test, through each system's C library, which
// keeps the process's environment in step.
#pragma once

#include <cstdlib>
#include <string>

inline void SetProcessVariable(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}
