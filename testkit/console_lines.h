// The lines of what the converter printed, each without its line end (LF, or CR LF from a
// Windows build).
#ifndef QUELMOR_TESTKIT_CONSOLE_LINES_H_
#define QUELMOR_TESTKIT_CONSOLE_LINES_H_

#include <cstddef>
#include <string>
#include <vector>

namespace quelmor::test {

inline std::vector<std::string> ConsoleLines(const std::string& console) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < console.size()) {
    std::size_t end = console.find('\n', start);
    if (end == std::string::npos) end = console.size();
    std::string line = console.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace quelmor::test

#endif  // QUELMOR_TESTKIT_CONSOLE_LINES_H_
