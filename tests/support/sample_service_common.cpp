// The parts of SampleService that are the same on every system.
#include <cstdlib>
#include <stdexcept>

#include "support/environment.h"
#include "support/sample_service.h"

namespace {

constexpr const char* kGreeting = "listening on 127.0.0.1:";

}  // namespace

void SampleService::TakeGreeting(const std::string& line, const std::string& path) {
  if (line.rfind(kGreeting, 0) == 0)
    port_ = std::atoi(line.c_str() + std::string(kGreeting).size());
  if (port_ <= 0) {
    // TakeGreeting runs inside the constructor, and no destructor follows when that throws, so the
    // child and the pipe are released here.
    Stop();
    throw std::runtime_error("sample service did not start: " + path + " said \"" + line + "\"");
  }
}

SampleService::~SampleService() {
  Stop();
}

std::string SampleService::hostPort() const {
  return "127.0.0.1:" + std::to_string(port_);
}

void SampleService::PointProgramHere() const {
  const std::string host = hostPort();
  SetProcessVariable("QUENLOR_TICKET_HOST", host);
  SetProcessVariable("QUENLOR_WEATHER_HOST", host);
  SetProcessVariable("QUENLOR_WEATHER_MOBILE_HOST", host);
  SetProcessVariable("QUENLOR_HOME_PAGE", "http://" + host + "/");
}
