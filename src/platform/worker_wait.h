// Worker threads and the wait for them on the window thread. While it waits, the calling
// thread keeps dispatching its events (timers, input, painting), so handlers may run
// nested inside the wait; each nested wait returns before the one outside it.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

struct WorkerThreadState;
using WorkerThread = std::shared_ptr<WorkerThreadState>;

// Runs `work` on a thread of its own: one that is parked after an earlier work, or a new
// one. A thread serves one work at a time. Empty when no thread could be started.
WorkerThread StartWorkerThread(std::function<void()> work);

enum class WorkerWait {
  kEnded,      // the worker has finished its work
  kTimedOut,   // the deadline passed first
  kFailed,     // the wait itself could not be made
  kCancelled,  // the thread's waits were cancelled (see CancelWorkerWaits)
  kAbandoned,  // the wait for this worker was given up (see AbandonWorkerWait)
};

// Waits until the worker has ended or `deadline` has passed, dispatching the calling
// thread's events meanwhile (a plain blocking wait when the process has no application
// object). A wait nested inside this one, started by a handler, returns first; when the
// worker ended in the meantime, this wait returns right after the nested one.
WorkerWait WaitForWorkerThread(const WorkerThread& worker,
                               std::chrono::steady_clock::time_point deadline);

// The program is ending: every event-loop wait under way on the calling thread returns
// kCancelled as soon as the waits nested inside it have, and so does every later one at
// once, until ResumeWorkerWaits. A worker whose wait is cancelled goes on by itself.
void CancelWorkerWaits();
// Gives up the calling thread's wait for `worker`: a wait for it under way returns
// kAbandoned as soon as the waits nested inside it have returned, and a later one at once.
// The worker goes on by itself. Meant for a handler that runs nested inside that wait.
void AbandonWorkerWait(const WorkerThread& worker);
// Lets the calling thread's waits wait again.
void ResumeWorkerWaits();
// Whether the calling thread's waits are cancelled: a wait begun now would return at once.
bool WorkerWaitsCancelled();

// Lets go of the worker; one that has not ended goes on by itself.
void ReleaseWorkerThread(WorkerThread& worker);

// The number of works that have not yet ended, abandoned ones included.
int LiveWorkerThreads();
// Waits, without dispatching events, until every work has ended or `limit` passes; true
// when none is left.
bool WaitForAllWorkerThreads(std::chrono::milliseconds limit);
