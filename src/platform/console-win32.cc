// Windows side of the platform layer: the standard streams and the wait for a key on the console.
#include <algorithm>
#include <string_view>

#include "platform/handles-win32.h"
#include "platform/platform.h"
#include "platform/wide_text.h"

namespace quelmor::platform {

namespace {

// Keys that alone change the meaning of another key, or a lock state, and so do not end the wait.
bool IsModifierOrLock(WORD key) {
  switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return true;
    default:
      return false;
  }
}

bool EndsWait(const INPUT_RECORD& event) {
  if (event.EventType != KEY_EVENT) return false;
  const KEY_EVENT_RECORD& key = event.Event.KeyEvent;
  if (!key.bKeyDown) return false;
  return key.uChar.UnicodeChar != 0 || !IsModifierOrLock(key.wVirtualKeyCode);
}

}  // namespace

bool StdoutIsConsole() {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

namespace {

// Text for standard output or error. A console shows bytes in its own code page, in which the
// UTF-8 of a name beyond ASCII (a batch run's lines name the models) comes out garbled; such
// text goes to a console as UTF-16. Anything else, and all text to a file or a pipe, is written
// as the very bytes, so that ASCII text (everything a single run prints) takes the same path
// as ever.
bool WriteText(HANDLE handle, const void* data, std::size_t size) {
  const std::string_view text(static_cast<const char*>(data), size);
  DWORD mode;
  const bool beyond_ascii =
      std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; });
  if (!beyond_ascii || !GetConsoleMode(handle, &mode)) return WriteAll(handle, data, size);
  const std::u16string wide = WideFromUtf8(text);
  const wchar_t* units = reinterpret_cast<const wchar_t*>(wide.data());
  std::size_t left = wide.size();
  while (left > 0) {
    const DWORD chunk = left > 16384 ? 16384 : static_cast<DWORD>(left);
    DWORD put = 0;
    if (!WriteConsoleW(handle, units, chunk, &put, nullptr) || put == 0) return false;
    units += put;
    left -= put;
  }
  return true;
}

}  // namespace

bool WriteStdout(const void* data, std::size_t size) {
  return WriteText(GetStdHandle(STD_OUTPUT_HANDLE), data, size);
}

bool StderrIsTerminal() {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

bool WriteStderr(const void* data, std::size_t size) {
  return WriteText(GetStdHandle(STD_ERROR_HANDLE), data, size);
}

void WaitForKeyPress() {
  // The console's own input, not standard input: a redirected standard input neither feeds nor
  // ends the wait. A process without a console cannot open it and does not wait.
  const HANDLE input =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (input == INVALID_HANDLE_VALUE) return;
  DWORD before;
  if (!GetConsoleMode(input, &before)) {
    CloseHandle(input);
    return;
  }
  // Echo, line input and Ctrl+C handling off: Ctrl+C is read as a key like any other.
  const DWORD raw =
      before & ~static_cast<DWORD>(ENABLE_ECHO_INPUT | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT);
  // A console made without a window (a process started hidden, by a service or a build agent)
  // has no keyboard that anyone could press: waiting there would never end. The mode is set
  // first so that a key pressed meanwhile is not echoed.
  if (SetConsoleMode(input, raw) && GetConsoleWindow() != nullptr) {
    for (;;) {
      INPUT_RECORD event;
      DWORD count = 0;
      if (!ReadConsoleInputW(input, &event, 1, &count)) break;
      if (count == 1 && EndsWait(event)) break;
    }
  }
  SetConsoleMode(input, before);
  CloseHandle(input);
}

}  // namespace quelmor::platform
