/*
 * Passes thread messages through one process-wide, replaceable function pointer.
 */
#include "message_dispatch.h"

#include <atomic>

namespace {

std::atomic<MessageDispatcher> installed{nullptr};

}  // namespace

void SetMessageDispatcher(MessageDispatcher dispatcher) {
  installed.store(dispatcher);
}

void DispatchThreadMessage(MSG& message) {
  // Loaded once, so a concurrent reset to null cannot fall between test and call.
  if (MessageDispatcher dispatcher = installed.load()) {
    dispatcher(message);
    return;
  }
  TranslateMessage(&message);
  DispatchMessageW(&message);
}
