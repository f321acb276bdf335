// A page served on a loopback port for the web views that the start-up and memory
// benchmarks open: every request gets the same small HTML page.
#pragma once

#include <atomic>
#include <thread>

class LoopbackPage {
 public:
  LoopbackPage();
  ~LoopbackPage();
  LoopbackPage(const LoopbackPage&) = delete;
  LoopbackPage& operator=(const LoopbackPage&) = delete;

  int port() const { return port_; }
  // How many requests have been answered so far.
  int served() const { return served_; }

 private:
  void Serve();

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> served_{0};
  std::thread server_;
};
