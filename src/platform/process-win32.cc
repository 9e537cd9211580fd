// Windows side of the platform layer: the process's start-up, arguments, allocator and end.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "platform/wide_text.h"
#include "platform/windows_command_line.h"

// The runtime's start-up would otherwise be allowed to expand wildcards in argv; the arguments
// are taken from the command line itself anyway, and nothing may be globbed even in argv.
extern "C" {
int _dowildcard = 0;
}

namespace quelmor::platform {

const std::string_view kHelpSlashOption = "/?";

unsigned UsableProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    return static_cast<unsigned>(std::popcount(static_cast<std::uintptr_t>(process)));
  }
  const unsigned all = std::thread::hardware_concurrency();
  return all > 0 ? all : 1;
}

void AdviseLargePages(void* /*block*/, std::size_t /*size*/) {}

void PrepareProcess() {
  // A missing disk or an unreadable medium must fail the open, not raise a dialog box.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

std::vector<std::string> CommandLineArguments(int, char**) {
  // argv as the runtime built it is in the ANSI code page (a path outside it is lost) and may
  // have been globbed; the command line itself is the process's own UTF-16 text.
  const wchar_t* line = GetCommandLineW();
  std::u16string text;
  for (; line != nullptr && *line != L'\0'; ++line) text.push_back(static_cast<char16_t>(*line));
  std::vector<std::string> arguments;
  for (const std::u16string& argument : SplitWindowsCommandLine(text)) {
    arguments.push_back(Utf8FromWide(argument));
  }
  return arguments;
}

void KeepFreedMemoryForReuse() {
  // Left to the Windows heap: how it gives free blocks back has not been measured here.
}

void ExitProcess(int status) {
  std::exit(status);
}

}  // namespace quelmor::platform
