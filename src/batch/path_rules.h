// How the batch mode compares paths, as pure functions of the path's text and the system's
// rules: which characters end a folder's name, and whether case tells two names apart. The
// file system is asked nothing here, so that a test can apply the Windows rules on any system.
#ifndef QUELMOR_BATCH_PATH_RULES_H_
#define QUELMOR_BATCH_PATH_RULES_H_

#include <string>
#include <string_view>

namespace quelmor {

struct PathRules {
  // Every character that ends a folder's name; the first is the one put between two parts.
  std::string_view separators;
  // Two names that differ only in case name one file (compared by CapitalsOfName).
  bool ignoresCase = false;
};

inline constexpr PathRules kPosixPathRules{"/", false};
inline constexpr PathRules kWindowsPathRules{"\\/:", true};

// The rules of the system the program runs on.
PathRules SystemPathRules();

// The key that two spellings of one absolute path share: "." and ".." resolved by their names
// (".." never above the root), runs of separators as one, every separator made "/" (a drive's
// ":" kept), a "/" after each part, and with `ignoresCase` in capitals by the Windows rule
// (letters beyond ASCII too: "würfel.dxf" and "WÜRFEL.dxf" give one key).
std::string PathKey(std::string_view absolute_path, const PathRules& rules);

// The last part of `path`, after its last separator.
std::string_view FileNameOf(std::string_view path, const PathRules& rules);

// True when `name` ends in ".mdl", in any case.
bool HasModelSuffix(std::string_view name);

// `name` after `folder`, with the rules' separator between them unless the folder ends in one.
std::string JoinPath(const std::string& folder, const std::string& name, const PathRules& rules);

}  // namespace quelmor

#endif  // QUELMOR_BATCH_PATH_RULES_H_
