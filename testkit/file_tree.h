// What a folder holds, to compare a folder before and after a run, or with what a run should
// leave, and what differs between two such, told in a few lines however large the files.
#ifndef QUELMOR_TESTKIT_FILE_TREE_H_
#define QUELMOR_TESTKIT_FILE_TREE_H_

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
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

// One line for each entry that is only in `got`, only in `want`, or in both with other bytes
// (their sizes and the offset of the first that differs); empty when the two trees are the
// same. A comparison of the trees themselves would print every file's bytes when it fails.
inline std::string FileTreeDifferences(const std::map<std::string, std::string>& got,
                                       const std::map<std::string, std::string>& want) {
  std::set<std::string> names;
  for (const auto& [name, bytes] : got) names.insert(name);
  for (const auto& [name, bytes] : want) names.insert(name);
  std::string differences;
  for (const std::string& name : names) {
    const auto is = got.find(name);
    const auto should = want.find(name);
    if (should == want.end()) {
      differences += name + ": not expected\n";
    } else if (is == got.end()) {
      differences += name + ": missing\n";
    } else if (is->second != should->second) {
      const auto [at, unused] = std::mismatch(is->second.begin(), is->second.end(),
                                              should->second.begin(), should->second.end());
      differences += name + ": " + std::to_string(is->second.size()) + " bytes for " +
                     std::to_string(should->second.size()) + ", differing from byte " +
                     std::to_string(static_cast<std::size_t>(at - is->second.begin())) + "\n";
    }
  }
  return differences;
}

}  // namespace quelmor::test

#endif  // QUELMOR_TESTKIT_FILE_TREE_H_
