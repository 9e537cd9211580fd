// A scratch directory for a test: made fresh, removed with everything in it.
#ifndef QUELMOR_TESTKIT_SCRATCH_DIR_H_
#define QUELMOR_TESTKIT_SCRATCH_DIR_H_

#include <filesystem>
#include <optional>
#include <string>

namespace quelmor::test {

// A fresh directory under the system's temporary directory, removed with everything in it.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  void Write(const std::string& name, const std::string& bytes) const;
  // The file's bytes, or nothing when it does not exist.
  std::optional<std::string> Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace quelmor::test

#endif  // QUELMOR_TESTKIT_SCRATCH_DIR_H_
