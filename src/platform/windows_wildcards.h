// How a batch run on Windows expands `*` and `?` in its arguments, which cmd.exe hands over
// unexpanded. The rules are pure functions over a directory's listing, built on every platform
// so that their tests run everywhere; paths-win32.cc lists the directory.
#ifndef QUELMOR_PLATFORM_WINDOWS_WILDCARDS_H_
#define QUELMOR_PLATFORM_WINDOWS_WILDCARDS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelmor::platform {

// An argument whose last part holds a wildcard: the folder part exactly as written, up to and
// with its last "\", "/" or ":" (empty for the current folder), and the pattern after it.
struct WildcardArgument {
  std::string folder;
  std::string pattern;
};

// The argument's folder and pattern when its last part holds a `*` or a `?`; nothing otherwise.
// Only the last part is a pattern, as cmd users know it: a wildcard in a folder part is left as
// written (the `?` of a "\\?\" prefix, for one).
std::optional<WildcardArgument> FindWildcard(std::string_view argument);

// True when `name` (UTF-8, one entry of a folder) matches `pattern` (UTF-8): `*` stands for any
// run of characters, none included, `?` for exactly one character (a code point, also beyond
// the 16-bit range), and a `.*` at the pattern's end also matches a name that ends there, so
// that `*.*` matches every name and `cube.*` matches `cube`. Case is ignored as the Windows
// file systems ignore it, by comparing capitals: a small letter of the Latin, Greek, Cyrillic
// and Armenian alphabets and of fullwidth Latin matches its capital; any other character
// matches only itself.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// The name in capitals by the rule of MatchesWildcard (UTF-8 in and out): two names that Windows
// takes for the same file give the same capitals. The batch plan compares paths by it on Windows.
std::string CapitalsOfName(std::string_view name);

// Sorts a folder's names as Explorer lists them, without regard to case: by their capitals
// (CapitalsOfName, compared as UTF-8 bytes, which is by code point), names with the same
// capitals by their bytes, so that the order is the same on every run.
void SortNamesIgnoringCase(std::vector<std::string>& names);

// The paths that `argument` stands for: the folder part followed by each name of `names` (the
// folder's entries, in any order, "." and ".." left out) that the pattern matches, sorted by
// name without regard to case (SortNamesIgnoringCase). Empty when no name matches.
std::vector<std::string> ExpandWildcard(const WildcardArgument& argument,
                                        std::vector<std::string> names);

}  // namespace quelmor::platform

#endif  // QUELMOR_PLATFORM_WINDOWS_WILDCARDS_H_
