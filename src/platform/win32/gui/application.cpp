// The runtime's start, message loop and end, the dispatch of every message of the
// thread, and the busy pointer.

// The Windows headers come first, through the runtime's own header.
#include "runtime_state.h"

#include <commctrl.h>
#include <ole2.h>

#include <cstdio>
#include <cstdlib>

#include "focus.h"
#include "form_keys.h"
#include "gbk_wide.h"
#include "message_dispatch.h"
#include "notify_icon.h"
#include "runtime_handles.h"
#include "surface.h"

namespace {

// Hands one message to its window; keys that move between controls (Tab, the arrows in
// a group of radio buttons) move the focus in the window they were typed in, and a
// question's box open above a wait still takes Enter and Escape. Every loop of the thread
// dispatches through this, the waits for worker threads included.
void Dispatch(MSG& message) {
  if (HandleFormKey(message) || MoveFocusByKey(message)) return;
  HWND top = message.hwnd == nullptr ? nullptr : GetAncestor(message.hwnd, GA_ROOT);
  if (top != nullptr && (WindowOfHandle(top) != 0 || IsSystemDialog(top)) &&
      IsDialogMessageW(top, &message)) {
    return;
  }
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

}  // namespace

void RuntimeInit(int&, char**, const RuntimeOptions&) {
  RuntimeState& state = State();
  if (state.initialised) return;
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_TAB_CLASSES |
                                                      ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES |
                                                      ICC_LINK_CLASS};
  InitCommonControlsEx(&controls);
  // The browser control is an OLE object: the thread must be a single-threaded apartment.
  state.oleStarted = SUCCEEDED(OleInitialize(nullptr));
  // Windows follow the DPI of their monitors, as the executable's manifest asks.
  FollowMonitorDpi();
  RegisterSurfaceClass();
  SetMessageDispatcher(Dispatch);
  state.initialised = true;
  Core().exitRoutineRun = false;
}

void RuntimeRunMessageLoop() {
  RuntimeState& state = State();
  if (!state.initialised || !BeforeMessageLoop()) return;
  ++state.loopDepth;
  MSG message;
  while (AnyWindowOpen() && GetMessageW(&message, nullptr, 0, 0) > 0) Dispatch(message);
  --state.loopDepth;
  AfterMessageLoop();
}

void RuntimeShutdown() {
  RuntimeState& state = State();
  RunExitRoutineOnce();
  if (!state.initialised) return;
  CloseEveryWindow();
  RemoveNotifyIcon();
  if (state.oleStarted) OleUninitialize();
  state.oleStarted = false;
  SetMessageDispatcher(nullptr);
  state.initialised = false;
}

void RuntimeProcessPendingEvents() {
  if (!State().initialised) return;
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // The loop that is waiting for it gets it back.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    Dispatch(message);
  }
}

void RuntimeFatalError(const Text& message) {
  const std::wstring shown = WideFromGbk(message);
  std::fprintf(stderr, "Quenlor: fatal error\n");
  std::fflush(stderr);
  MessageBoxW(nullptr, shown.c_str(), L"Quenlor", MB_OK | MB_ICONERROR | MB_TASKMODAL);
  std::exit(EXIT_FAILURE);
}

void RuntimeDestroyWindow(WindowId window) {
  CloseWindowByProgram(window);
}

void PeerShowBusyPointer(bool busy) {
  if (busy) {
    SetCursor(LoadCursorW(nullptr, IDC_APPSTARTING));
    return;
  }
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  // The window under the pointer chooses its own shape again at once.
  POINT at;
  if (GetCursorPos(&at)) SetCursorPos(at.x, at.y);
}
