// Timers on the calling thread's event loop, for tests that need events to arrive while
// a wait dispatches them: Qt timers on Linux, thread timers (SetTimer) on Windows.
#pragma once

#include <functional>
#include <memory>

// Calls `tick` every `intervalMs` from the event loop of the thread that started it, until
// stopped or destroyed.
class RepeatingTimer {
 public:
  RepeatingTimer();
  ~RepeatingTimer();
  RepeatingTimer(const RepeatingTimer&) = delete;
  RepeatingTimer& operator=(const RepeatingTimer&) = delete;

  void Start(int intervalMs, std::function<void()> tick);
  void Stop();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Runs `work` once, from the calling thread's event loop, as soon as it next dispatches.
void RunFromEventLoop(std::function<void()> work);

// Asks the application to end, as closing its last window does: the message loop outside
// every wait ends (on Windows a WM_QUIT is posted; with Qt every running loop is told to
// exit).
void AskApplicationToEnd();
