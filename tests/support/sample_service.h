// The real sample service (tools/sample-service) as a child process of a test, on a
// free loopback port of its own.
#pragma once

#include <sys/types.h>

#include <string>

class SampleService {
 public:
  // Starts the service with --port 0 and waits (at most 10 seconds) for its
  // "listening on" line. Throws std::runtime_error when it does not come up.
  // The service is killed if the thread that started it ends, so start it on a
  // thread that outlives the object (the test's own thread).
  SampleService();
  // Stops the service (SIGTERM, then SIGKILL after 3 seconds) and reaps it.
  ~SampleService();
  SampleService(const SampleService&) = delete;
  SampleService& operator=(const SampleService&) = delete;

  int port() const { return port_; }
  std::string hostPort() const;  // "127.0.0.1:<port>"
  // Points the program at this instance: sets QUENLOR_TICKET_HOST,
  // QUENLOR_WEATHER_HOST and QUENLOR_WEATHER_MOBILE_HOST to hostPort() and
  // QUENLOR_HOME_PAGE to "http://" + hostPort() + "/".
  void PointProgramHere() const;

 private:
  void Stop();

  pid_t pid_ = -1;
  int output_ = -1;  // read end of the service's standard output
  int port_ = 0;
};
