#include "batch/stale_temporary_files.h"

#include <chrono>
#include <map>

#include "io/temporary_name.h"
#include "platform/platform.h"

namespace quelmor {

namespace {

// The folder part of a path, up to and with its last separator ("" for the current folder).
std::string FolderOf(const std::string& path) {
  const std::size_t name_start = path.find_last_of(platform::kPathSeparators) + 1;
  return path.substr(0, name_start);
}

std::string Age(std::int64_t seconds) {
  const std::int64_t days = seconds / kStaleAfterSeconds;
  if (days >= 2) return std::to_string(days) + " days";
  return std::to_string(seconds / 3600) + " hours";
}

}  // namespace

std::vector<std::string> RemoveStaleTemporaryFiles(const std::vector<PlannedModel>& plan,
                                                   std::int64_t now_seconds) {
  // Each folder once, known by its path with links resolved, shown as the first output named it
  // (the folder that a link as an output's name leads to, for such an output).
  std::map<std::string, std::string> folders;
  for (const PlannedModel& planned : plan) {
    if (!planned.failure.empty()) continue;
    for (const std::string* output : OutputsOf(planned)) {
      const std::string linked = FolderOf(platform::LinkedPath(*output));
      const bool is_link = platform::QueryPath(*output).isLink;
      folders.emplace(linked, is_link ? linked : FolderOf(*output));
    }
  }
  std::vector<std::string> notes;
  for (const auto& [key, folder] : folders) {
    std::vector<std::string> names;
    if (!platform::ListFolder(folder.empty() ? "." : folder, &names)) continue;
    for (const std::string& name : names) {
      if (!IsTemporaryFileName(name)) continue;
      const std::string path = folder + name;
      const platform::PathInfo info = platform::QueryPath(path);
      if (info.kind != platform::PathKind::kFile || info.isLink) continue;
      const std::int64_t age = now_seconds - info.modifiedSeconds;
      if (age <= kStaleAfterSeconds || !platform::RemoveFile(path)) continue;
      notes.push_back("note: removed " + path +
                      ", a temporary file of an earlier run, last written " + Age(age) + " ago");
    }
  }
  return notes;
}

std::vector<std::string> RemoveStaleTemporaryFilesNow(const std::vector<PlannedModel>& plan) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return RemoveStaleTemporaryFiles(plan,
                                   std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

}  // namespace quelmor
