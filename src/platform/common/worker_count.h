// The count of unfinished works behind LiveWorkerThreads and WaitForAllWorkerThreads
// (platform/worker_wait.h), kept in common/ for every system's worker threads.
#pragma once

// A work is about to be handed to a thread: it counts as unfinished from now on.
void CountWorkStarted();
// A work has ended, its own data gone, or it could not be started after all. Called before
// a waiter learns of the end, so that a caller whose wait has ended never still sees its
// own work as unfinished.
void CountWorkEnded();
