#include "io/line_ends.h"

#include "platform/platform.h"

namespace quelmor {

std::string WithPlatformLineEnds(std::string_view text) {
  std::string stored;
  for (char c : text) {
    if (c == '\n') {
      stored.append(platform::kLineEnd);
    } else {
      stored.push_back(c);
    }
  }
  return stored;
}

}  // namespace quelmor
