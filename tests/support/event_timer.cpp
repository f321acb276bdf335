/*
 * Runs callbacks from the thread's event loop, through Win32 thread timers or through QTimer. A
 * thread timer carries no pointer to its owner, so on Windows OnTimer looks the callback up by
 * identifier in a per-thread map, which RepeatingTimer and RunFromEventLoop both fill. A timer
 * must therefore be stopped and destroyed on the thread that started it. With Qt the connection
 * holds the callback and no map is needed.
 */
#include "support/event_timer.h"

#ifdef _WIN32

#include <windows.h>

#include <map>
#include <utility>

namespace {

// The callbacks of this thread's timers by their identifier.
std::map<UINT_PTR, std::function<void()>>& Callbacks() {
  thread_local std::map<UINT_PTR, std::function<void()>> callbacks;
  return callbacks;
}

void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
  auto found = Callbacks().find(id);
  // KillTimer leaves timer messages already queued, so a tick can arrive after its entry is gone.
  if (found == Callbacks().end()) return;
  std::function<void()> callback = found->second;  // a copy: the callback may stop its timer
  callback();
}

}  // namespace

struct RepeatingTimer::State {
  UINT_PTR id = 0;
};

RepeatingTimer::RepeatingTimer() : state_(std::make_unique<State>()) {}
RepeatingTimer::~RepeatingTimer() {
  Stop();
}

void RepeatingTimer::Start(int intervalMs, std::function<void()> tick) {
  // Starting again would otherwise overwrite the old identifier and leave that timer running.
  Stop();
  state_->id = SetTimer(nullptr, 0, static_cast<UINT>(intervalMs), &OnTimer);
  if (state_->id) Callbacks()[state_->id] = std::move(tick);
}

void RepeatingTimer::Stop() {
  if (!state_->id) return;
  KillTimer(nullptr, state_->id);
  Callbacks().erase(state_->id);
  state_->id = 0;
}

void RunFromEventLoop(std::function<void()> work) {
  UINT_PTR id = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, &OnTimer);
  if (!id) return;
  Callbacks()[id] = [id, work = std::move(work)] {
    // Stopped before the work runs, so a message loop inside the work cannot fire it twice.
    KillTimer(nullptr, id);
    std::function<void()> once = std::move(work);
    Callbacks().erase(id);  // destroys this closure; `once` lives on
    once();
  };
}

void AskApplicationToEnd() {
  PostQuitMessage(0);
}

#else

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

struct RepeatingTimer::State {
  QTimer timer;
};

RepeatingTimer::RepeatingTimer() : state_(std::make_unique<State>()) {}
RepeatingTimer::~RepeatingTimer() = default;

void RepeatingTimer::Start(int intervalMs, std::function<void()> tick) {
  // Without this a second Start would add its callback to the earlier one.
  state_->timer.disconnect();
  QObject::connect(&state_->timer, &QTimer::timeout, std::move(tick));
  state_->timer.start(intervalMs);
}

void RepeatingTimer::Stop() {
  state_->timer.stop();
}

void RunFromEventLoop(std::function<void()> work) {
  QTimer::singleShot(0, std::move(work));
}

void AskApplicationToEnd() {
  QCoreApplication::quit();
}

#endif
