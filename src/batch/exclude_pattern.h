// The patterns of --exclude: which paths below a FOLDER argument a batch run leaves out.
#ifndef QUELMOR_BATCH_EXCLUDE_PATTERN_H_
#define QUELMOR_BATCH_EXCLUDE_PATTERN_H_

#include <string>
#include <string_view>
#include <vector>

namespace quelmor {

// True when `pattern` matches all of `relative_path`, a path below the folder named with "/"
// between its names ("old/part.mdl"). In the pattern `*` stands for any run of characters
// within one name, `?` for one character of a name, `**/` for any number of folders (none too)
// and `**` at the end for anything; every other character stands for itself. With
// `windows_names` letters match in either case and "\\" is "/" too, in pattern and path.
bool ExcludePatternMatches(std::string_view pattern, std::string_view relative_path,
                           bool windows_names);

// True when any of `patterns` matches (as the platform compares names).
bool IsExcluded(const std::vector<std::string>& patterns, std::string_view relative_path);

}  // namespace quelmor

#endif  // QUELMOR_BATCH_EXCLUDE_PATTERN_H_
