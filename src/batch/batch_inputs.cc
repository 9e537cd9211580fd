#include "batch/batch_inputs.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "batch/exclude_pattern.h"
#include "platform/platform.h"
#include "platform/windows_wildcards.h"
#include "single/run_conversion.h"

namespace quelmor {

namespace {

const char kSeparator = platform::kPathSeparators[0];

std::string CannotOpen(const std::string& cause) {
  std::string text = kCannotOpenInput;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!cause.empty()) text.append(": ").append(cause);
  return text;
}

void SortNames(std::vector<std::string>& names) {
  if (platform::kPathsIgnoreCase) {
    platform::SortNamesIgnoringCase(names);
  } else {
    std::sort(names.begin(), names.end());
  }
}

struct Walk {
  bool recursive = false;
  const std::vector<std::string>* excludes = nullptr;
  std::size_t excluded = 0;  // entries left out by --exclude
};

void WalkFolder(const std::string& folder, const std::string& relative_dir, Walk& walk,
                std::vector<FoundModel>* found) {
  std::vector<std::string> names;
  if (!platform::ListFolder(folder, &names)) {
    found->push_back({folder, relative_dir, CannotOpen(platform::QueryPath(folder).problem)});
    return;
  }
  SortNames(names);
  for (const std::string& name : names) {
    const std::string path = JoinPath(folder, name, SystemPathRules());
    const platform::PathInfo info = platform::QueryPath(path);
    const bool recursive = walk.recursive;
    if ((HasModelSuffix(name) || (recursive && info.kind == platform::PathKind::kFolder)) &&
        IsExcluded(*walk.excludes, relative_dir + name)) {
      ++walk.excluded;
      continue;
    }
    if (info.kind == platform::PathKind::kFolder) {
      // A link to a folder is not followed: it could lead back up the tree.
      if (recursive && !info.isLink) {
        WalkFolder(path, relative_dir + name + kSeparator, walk, found);
      }
    } else if (HasModelSuffix(name)) {
      // Whatever it is: a file, a link to nothing, or a name that cannot be reached.
      found->push_back({path, relative_dir, ""});
    } else if (recursive && !info.problem.empty()) {
      // Listed, but out of reach (a path past the system's limit): it may be a sub-folder.
      found->push_back({path, relative_dir, CannotOpen(info.problem)});
    }
  }
}

// Two names of one model: the same entry of the same folder, the folder known by its identity
// (so that "./a.mdl", "a.mdl" and a folder reached through a link are one), the entry's name
// compared as the file system compares it. A model whose folder cannot be looked up is known
// by its path as written.
using ModelKey = std::tuple<std::uint64_t, std::uint64_t, std::string>;

bool KeyOf(const std::string& path, ModelKey* key) {
  const PathRules rules = SystemPathRules();
  std::string name(FileNameOf(path, rules));
  const std::size_t name_start = path.size() - name.size();
  const std::string folder = name_start == 0 ? std::string(".") : path.substr(0, name_start);
  const platform::PathInfo info = platform::QueryPath(folder);
  if (info.kind != platform::PathKind::kFolder) return false;
  if (rules.ignoresCase) name = platform::CapitalsOfName(name);
  *key = ModelKey{info.device, info.fileId, std::move(name)};
  return true;
}

}  // namespace

std::string CannotOpenModel(const platform::PathInfo& info) {
  if (info.problem.empty() && info.kind == platform::PathKind::kOther) {
    return CannotOpen("not a regular file");
  }
  // Nothing under that name, not even a link: the cause a lookup gives is the system's "no such
  // file or directory", in the words of LastErrorText.
  if (info.problem.empty() && info.kind == platform::PathKind::kMissing) {
    return CannotOpen("no such file or directory");
  }
  return CannotOpen(info.problem);
}

FoundModels FindModels(const BatchOptions& options) {
  std::vector<FoundModel> found;
  Walk walk{options.recursive, &options.excludes, 0};
  for (const std::string& argument : options.inputs) {
    for (const std::string& path : platform::ExpandBatchArgument(argument)) {
      const platform::PathInfo info = platform::QueryPath(path);
      if (info.kind == platform::PathKind::kFolder) {
        WalkFolder(path, "", walk, &found);
      } else {
        found.push_back({path, "", ""});
      }
    }
  }
  FoundModels result;
  if (walk.excluded > 0) {
    result.notes.push_back("note: " + std::to_string(walk.excluded) +
                           (walk.excluded == 1 ? " entry" : " entries") +
                           " of the folders left out by --exclude");
  }
  std::map<ModelKey, std::string> first_names;
  std::map<std::string, std::string> first_paths;  // of models whose folder is unknown
  for (FoundModel& model : found) {
    ModelKey key;
    const std::string* first = nullptr;
    if (KeyOf(model.path, &key)) {
      const auto [at, fresh] = first_names.emplace(std::move(key), model.path);
      if (!fresh) first = &at->second;
    } else {
      const auto [at, fresh] = first_paths.emplace(model.path, model.path);
      if (!fresh) first = &at->second;
    }
    if (first != nullptr) {
      std::string note = "note: ";
      note.append(model.path);
      if (*first != model.path) note.append(" is ").append(*first);
      result.notes.push_back(note.append(" named again; it is converted once"));
      continue;
    }
    result.models.push_back(std::move(model));
  }
  return result;
}

}  // namespace quelmor
