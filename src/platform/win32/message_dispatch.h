// How the window thread hands one message to its window, the same in every message loop
// of the Windows build: the GUI runtime's own loops and the loops of the waits for worker
// threads (worker_wait.cpp), nested ones included. The GUI runtime installs the dispatcher
// that gives the keyboard its meaning between the controls (Tab and Shift+Tab, the arrow
// keys in a group of radio buttons); without one, a message is translated and dispatched
// as it is, so that the wait works in a process without windows.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

using MessageDispatcher = void (*)(MSG& message);

// Installs `dispatcher` for every later message of every loop; null puts back the plain
// TranslateMessage and DispatchMessageW.
void SetMessageDispatcher(MessageDispatcher dispatcher);

// Hands `message`, taken from the calling thread's queue, to the installed dispatcher.
void DispatchThreadMessage(MSG& message);
