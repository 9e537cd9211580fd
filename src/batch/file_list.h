// The list file of --files-from: the paths of more models and folders, one a line or separated
// by NUL bytes (as `find -print0` writes them).
#ifndef QUELMOR_BATCH_FILE_LIST_H_
#define QUELMOR_BATCH_FILE_LIST_H_

#include <string>
#include <string_view>
#include <vector>

namespace quelmor {

// The paths of a list's text. One a line: a line ends with LF, a CR before it is dropped (a
// list written on Windows), and an empty line is none. NUL-separated: every byte but NUL is
// part of a path, and an empty entry is none. A UTF-8 byte order mark at the start is dropped.
std::vector<std::string> SplitFileList(std::string_view text, bool nul_separated);

// Appends the paths of the list file at `path` ("-": standard input) to `*paths`. False with
// `*error` set, a one-line text, when it cannot be read.
bool ReadFileList(const std::string& path, bool nul_separated, std::vector<std::string>* paths,
                  std::string* error);

}  // namespace quelmor

#endif  // QUELMOR_BATCH_FILE_LIST_H_
