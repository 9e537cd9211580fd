/*
 * Takes paths apart and joins them as text, with the separators and the case rule passed in, so
 * that callers can apply either system's rules; SystemPathRules gives those of the running
 * platform.
 */
#include "batch/path_rules.h"

#include <vector>

#include "platform/platform.h"
#include "platform/windows_wildcards.h"

namespace quelmor {

PathRules SystemPathRules() {
  return PathRules{platform::kPathSeparators, platform::kPathsIgnoreCase};
}

// Every part of the key ends in a slash, so a folder's key is a prefix of the keys below it but
// not of a sibling's: "/a/b/" begins "/a/b/c/", not "/a/bc/".
std::string PathKey(std::string_view absolute_path, const PathRules& rules) {
  std::string absolute(absolute_path);
  if (rules.ignoresCase) absolute = platform::CapitalsOfName(absolute);
  for (char& c : absolute) {
    // A colon stays even where it separates, so a drive remains a part of its own: "C:\a\..\b"
    // becomes "C:/b/" before any change of case.
    if (rules.separators.find(c) != std::string_view::npos && c != ':') c = '/';
  }
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= absolute.size()) {
    std::size_t end = absolute.find('/', start);
    if (end == std::string::npos) end = absolute.size();
    std::string part = absolute.substr(start, end - start);
    if (part == "..") {
      // The first part is the root or drive, which ".." can't climb above.
      if (parts.size() > 1) parts.pop_back();
    } else if (part != "." && (!part.empty() || parts.empty())) {
      parts.push_back(std::move(part));
    }
    start = end + 1;
  }
  std::string key;
  for (const std::string& part : parts) key += part + "/";
  return key;
}

std::string_view FileNameOf(std::string_view path, const PathRules& rules) {
  const std::size_t last = path.find_last_of(rules.separators);
  return last == std::string_view::npos ? path : path.substr(last + 1);
}

bool HasModelSuffix(std::string_view name) {
  if (name.size() < 4) return false;
  std::string suffix(name.substr(name.size() - 4));
  for (char& c : suffix) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return suffix == ".mdl";
}

std::string JoinPath(const std::string& folder, const std::string& name, const PathRules& rules) {
  if (folder.empty()) return name;
  if (rules.separators.find(folder.back()) != std::string_view::npos) return folder + name;
  return folder + rules.separators[0] + name;
}

}  // namespace quelmor
