#include "io/atomic_output.h"

#include <algorithm>
#include <random>

#include "io/temporary_name.h"
#include "platform/system_error_text.h"

namespace quelmor {

namespace {

constexpr int kNameAttempts = 100;

// In the output's folder, under a name of the fixed pattern.
std::string TemporaryPath(const std::string& final_path, std::uint64_t variant) {
  const std::size_t name_start = final_path.find_last_of(platform::kPathSeparators) + 1;
  return final_path.substr(0, name_start) + TemporaryFileName(variant);
}

}  // namespace

bool CreateTemporaryFile(TemporaryFiles& files, const std::string& final_path, platform::File* file,
                         std::string* temporary_path) {
  const std::lock_guard<std::mutex> held(files.lock);
  if (files.seed == 0) files.seed = (std::uint64_t{std::random_device{}()} << 20) | 1;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    // A different name each try; the multiplier spreads consecutive numbers over the names.
    const std::uint64_t variant = (files.seed + files.made++) * 0x9E3779B97F4A7C15u;
    std::string name = TemporaryPath(final_path, variant >> 20);
    bool existed = false;
    if (platform::CreateNewFile(name, file, &existed)) {
      files.paths.push_back(name);
      *temporary_path = std::move(name);
      return true;
    }
    if (!existed) return false;
  }
  return false;
}

namespace {

void Forget(TemporaryFiles& files, const std::string& temporary_path) {
  const auto found = std::find(files.paths.begin(), files.paths.end(), temporary_path);
  if (found != files.paths.end()) files.paths.erase(found);
}

}  // namespace

bool CommitTemporaryFile(TemporaryFiles& files, const std::string& temporary_path,
                         const std::string& final_path, std::string* cause) {
  const std::lock_guard<std::mutex> held(files.lock);
  const bool renamed = platform::RenameFile(temporary_path, final_path);
  if (!renamed && cause != nullptr) *cause = platform::LastErrorText();
  if (!renamed) platform::RemoveFile(temporary_path);
  Forget(files, temporary_path);
  return renamed;
}

void DiscardTemporaryFile(TemporaryFiles& files, const std::string& temporary_path) {
  const std::lock_guard<std::mutex> held(files.lock);
  platform::RemoveFile(temporary_path);
  Forget(files, temporary_path);
}

void RemoveAllTemporaryFiles(TemporaryFiles& files) {
  files.lock.lock();  // never released: the process ends next
  for (const std::string& path : files.paths) platform::RemoveFile(path);
  files.paths.clear();
}

}  // namespace quelmor
