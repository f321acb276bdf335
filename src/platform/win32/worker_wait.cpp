// Worker threads over CreateThread, and the wait for one over MsgWaitForMultipleObjects.
//
// Each work runs on a thread of its own; the wait sleeps on that thread's handle and on
// the calling thread's message queue at once, and dispatches every message that arrives
// as the GUI runtime's own loop does (message_dispatch.h: the keys that move between the
// controls keep their meaning), so that timers, input and painting go on and handlers run
// nested inside the wait. The
// handle is signalled only once the thread has ended, after the work's own data has gone
// and the count of unfinished works has dropped.
#include "platform/worker_wait.h"

#include <windows.h>

#include <algorithm>
#include <optional>

#include "message_dispatch.h"
#include "platform/common/worker_count.h"

struct WorkerThreadState {
  HANDLE thread = nullptr;  // closed when the last holder lets go
  // The wait for it was given up (AbandonWorkerWait); set and read on the waiting thread.
  bool abandoned = false;
  ~WorkerThreadState() {
    if (thread) CloseHandle(thread);
  }
};

namespace {

DWORD WINAPI RunWork(LPVOID parameter) {
  auto* work = static_cast<std::function<void()>*>(parameter);
  (*work)();
  delete work;  // the work's own data goes before the work counts as ended
  CountWorkEnded();
  return 0;
}

bool HasEnded(HANDLE thread) {
  return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
}

// Set while the calling thread's waits are cancelled (the program is ending).
thread_local bool waitsCancelled = false;

// Dispatches the messages waiting in the calling thread's queue, stopping as soon as the
// worker has ended (a handler may have waited for another worker meanwhile). A WM_QUIT is
// kept back in `quit` for the loop outside every wait.
void DispatchWaiting(const WorkerThreadState& worker, std::optional<WPARAM>& quit) {
  MSG message;
  while (!quit && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quit = message.wParam;
      break;
    }
    DispatchThreadMessage(message);
    if (HasEnded(worker.thread) || waitsCancelled || worker.abandoned) break;
  }
}

}  // namespace

WorkerThread StartWorkerThread(std::function<void()> work) {
  auto state = std::make_shared<WorkerThreadState>();
  auto* box = new std::function<void()>(std::move(work));
  CountWorkStarted();
  state->thread = CreateThread(nullptr, 0, &RunWork, box, 0, nullptr);
  if (!state->thread) {
    delete box;
    CountWorkEnded();
    return nullptr;
  }
  return state;
}

WorkerWait WaitForWorkerThread(const WorkerThread& worker,
                               std::chrono::steady_clock::time_point deadline) {
  if (!worker || !worker->thread) return WorkerWait::kFailed;
  HANDLE thread = worker->thread;
  std::optional<WPARAM> quit;
  WorkerWait outcome = WorkerWait::kTimedOut;
  for (;;) {
    if (!waitsCancelled && !worker->abandoned) DispatchWaiting(*worker, quit);
    if (worker->abandoned) {
      outcome = WorkerWait::kAbandoned;
      break;
    }
    if (HasEnded(thread)) {
      outcome = WorkerWait::kEnded;
      break;
    }
    if (waitsCancelled) {
      outcome = WorkerWait::kCancelled;
      break;
    }
    auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    const DWORD milliseconds = static_cast<DWORD>(std::min<long long>(left.count(), 1LL << 30));
    // Once the application has been asked to end, only the worker can end the wait.
    const DWORD result =
        quit ? WaitForSingleObject(thread, milliseconds)
             : MsgWaitForMultipleObjects(1, &thread, FALSE, milliseconds, QS_ALLINPUT);
    if (result == WAIT_OBJECT_0) {
      outcome = WorkerWait::kEnded;
      break;
    }
    if (result == WAIT_FAILED) {
      outcome = WorkerWait::kFailed;
      break;
    }
    // WAIT_OBJECT_0 + 1 (a message came) or WAIT_TIMEOUT: dispatch, then look again.
  }
  if (quit) PostQuitMessage(static_cast<int>(*quit));
  return outcome;
}

void CancelWorkerWaits() {
  waitsCancelled = true;
}

void AbandonWorkerWait(const WorkerThread& worker) {
  if (worker) worker->abandoned = true;
}

void ResumeWorkerWaits() {
  waitsCancelled = false;
}

bool WorkerWaitsCancelled() {
  return waitsCancelled;
}
