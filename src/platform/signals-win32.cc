// Windows side of the platform layer: the watch for the console's requests to end the process.
#include <mutex>

#include "platform/handles-win32.h"
#include "platform/platform.h"

namespace quelmor::platform {

namespace {

// The console calls the handler on a thread of its own; what it needs is kept here, since a
// handler receives nothing else.
struct EndWatch {
  std::mutex lock;
  void (*onEnd)(void* context) = nullptr;
  void* context = nullptr;
};
EndWatch& TheEndWatch() {
  static EndWatch watch;
  return watch;
}

BOOL WINAPI HandleEndRequest(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  EndWatch& watch = TheEndWatch();
  {
    const std::lock_guard<std::mutex> held(watch.lock);
    if (watch.onEnd == nullptr) return FALSE;
    watch.onEnd(watch.context);
  }
  // The status an interrupted console program ends with.
  ::ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace

void WatchEndRequests(void (*on_end)(void* context), void* context) {
  EndWatch& watch = TheEndWatch();
  {
    const std::lock_guard<std::mutex> held(watch.lock);
    watch.onEnd = on_end;
    watch.context = context;
  }
  SetConsoleCtrlHandler(HandleEndRequest, TRUE);
}

void StopWatchingEndRequests() {
  SetConsoleCtrlHandler(HandleEndRequest, FALSE);
  EndWatch& watch = TheEndWatch();
  const std::lock_guard<std::mutex> held(watch.lock);
  watch.onEnd = nullptr;
}

}  // namespace quelmor::platform
