// What a folder holds, to compare a folder before and after a run, or with what a run should
// leave.
#ifndef QUELMOR_TESTKIT_FILE_TREE_H_
#define QUELMOR_TESTKIT_FILE_TREE_H_

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace quelmor::test {

// Every entry below `root` (its relative path, with "/") with its bytes; folders end in "/".
inline std::map<std::string, std::string> FileTree(const std::filesystem::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string name = entry.path().lexically_relative(root).generic_string();
    if (entry.is_directory()) {
      files[name + "/"] = "";
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      files[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return files;
}

}  // namespace quelmor::test

#endif  // QUELMOR_TESTKIT_FILE_TREE_H_
