#include "platform/windows_command_line.h"

#include <cstddef>

namespace quelmor::platform {

namespace {

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t';
}

}  // namespace

std::vector<std::u16string> SplitWindowsCommandLine(std::u16string_view line) {
  std::vector<std::u16string> arguments;
  std::size_t at = 0;
  const auto more = [&] { return at < line.size(); };

  // The program name: quotes group and vanish, nothing is escaped (a path may end in a
  // backslash).
  std::u16string program;
  bool quoted = false;
  while (more() && (quoted || !IsBlank(line[at]))) {
    if (line[at] == u'"') {
      quoted = !quoted;
    } else {
      program.push_back(line[at]);
    }
    ++at;
  }
  arguments.push_back(std::move(program));

  quoted = false;
  for (;;) {
    while (more() && IsBlank(line[at])) ++at;
    if (!more()) break;
    std::u16string argument;
    while (more() && (quoted || !IsBlank(line[at]))) {
      std::size_t backslashes = 0;
      while (more() && line[at] == u'\\') {
        ++backslashes;
        ++at;
      }
      if (more() && line[at] == u'"') {
        argument.append(backslashes / 2, u'\\');
        if (backslashes % 2 == 1) {
          argument.push_back(u'"');
        } else if (quoted && at + 1 < line.size() && line[at + 1] == u'"') {
          argument.push_back(u'"');
          ++at;
        } else {
          quoted = !quoted;
        }
        ++at;
      } else {
        argument.append(backslashes, u'\\');
        if (more() && (quoted || !IsBlank(line[at]))) {
          argument.push_back(line[at]);
          ++at;
        }
      }
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

}  // namespace quelmor::platform
