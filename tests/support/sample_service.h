// The real sample service (tools/sample-service) as a child process of a test, on a
// free loopback port of its own. On Windows the service's .exe, its standard output
// through a pipe (sample_service_win32.cpp).
#pragma once

#ifndef _WIN32
#include <sys/types.h>
#endif

#include <cstddef>
#include <string>

class SampleService {
 public:
  // Starts the service with --port 0 and --clock `clock` and waits (at most 10 seconds) for
  // its "listening on" line. The clock fixes the local time of day that the service's
  // returned tickets follow, so that its counts do not change with the hour; an empty one
  // leaves the service on the system's clock. A `requestSeconds` above zero is given as
  // --request-seconds, the time a client has for its request (the service's own 10 s
  // otherwise). Throws std::runtime_error when it does not come up.
  // The service is killed if the thread that started it ends, so start it on a
  // thread that outlives the object (the test's own thread). On Windows it ends with
  // the test's process, which it watches.
  explicit SampleService(const std::string& clock = "00:00", int requestSeconds = 0);
  // Stops the service (SIGTERM, then SIGKILL after 3 seconds; on Windows it is
  // terminated) and reaps it.
  ~SampleService();
  SampleService(const SampleService&) = delete;
  SampleService& operator=(const SampleService&) = delete;

  // Where the service's binary is.
  static std::string path();

  int port() const { return port_; }
  std::string hostPort() const;  // "127.0.0.1:<port>"
  // Points the program at this instance: sets QUENLOR_TICKET_HOST,
  // QUENLOR_WEATHER_HOST and QUENLOR_WEATHER_MOBILE_HOST to hostPort() and
  // QUENLOR_HOME_PAGE to "http://" + hostPort() + "/".
  void PointProgramHere() const;
  // The memory that the service's process has resident now (on Windows its working set),
  // in bytes; 0 when it cannot be told.
  std::size_t residentBytes() const;

 private:
  // Takes the port from the service's first line `line`, or stops the service and
  // throws when the line does not say where it listens.
  void TakeGreeting(const std::string& line, const std::string& path);
  void Stop();

#ifdef _WIN32
  void* process_ = nullptr;  // HANDLEs: the service's process and the read end of
  void* output_ = nullptr;   // its standard output
#else
  pid_t pid_ = -1;
  int output_ = -1;  // read end of the service's standard output
#endif
  int port_ = 0;
};
