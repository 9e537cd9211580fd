#include "batch/exclude_pattern.h"

#include <vector>

#include "platform/platform.h"

namespace quelmor {

namespace {

char Folded(char c, bool windows_names) {
  if (!windows_names) return c;
  if (c == '\\') return '/';
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether the pattern from `p` on matches the path from `s` on, each answer kept in `known`
// (0 unknown, 1 no, 2 yes), so that many stars cost the product of the lengths at most.
struct Matcher {
  std::string_view pattern;
  std::string_view path;
  bool windowsNames;
  std::vector<char> known;

  bool IsSlash(char c) const { return Folded(c, windowsNames) == '/'; }

  bool Match(std::size_t p, std::size_t s) {
    char& answer = known[p * (path.size() + 1) + s];
    if (answer == 0) answer = Compute(p, s) ? 2 : 1;
    return answer == 2;
  }

  bool Compute(std::size_t p, std::size_t s) {
    if (p == pattern.size()) return s == path.size();
    const std::string_view rest = pattern.substr(p);
    if (rest.size() >= 3 && rest.starts_with("**") && IsSlash(rest[2])) {
      // No folder, or one more folder and the same pattern again.
      if (Match(p + 3, s)) return true;
      for (std::size_t at = s; at < path.size(); ++at) {
        if (IsSlash(path[at])) return Match(p, at + 1);
      }
      return false;
    }
    if (rest == "**") return true;
    if (rest[0] == '*') {
      for (std::size_t taken = s;; ++taken) {
        if (Match(p + 1, taken)) return true;
        if (taken == path.size() || IsSlash(path[taken])) return false;
      }
    }
    if (s == path.size()) return false;
    if (rest[0] == '?') return !IsSlash(path[s]) && Match(p + 1, s + 1);
    return Folded(rest[0], windowsNames) == Folded(path[s], windowsNames) && Match(p + 1, s + 1);
  }
};

bool Matches(std::string_view pattern, std::string_view path, bool windows_names) {
  Matcher matcher{pattern, path, windows_names, {}};
  matcher.known.assign((pattern.size() + 1) * (path.size() + 1), 0);
  return matcher.Match(0, 0);
}

}  // namespace

bool ExcludePatternMatches(std::string_view pattern, std::string_view relative_path,
                           bool windows_names) {
  return Matches(pattern, relative_path, windows_names);
}

bool IsExcluded(const std::vector<std::string>& patterns, std::string_view relative_path) {
  for (const std::string& pattern : patterns) {
    if (Matches(pattern, relative_path, platform::kPathsIgnoreCase)) return true;
  }
  return false;
}

}  // namespace quelmor
