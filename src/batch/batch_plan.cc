#include "batch/batch_plan.h"

#include <algorithm>
#include <map>
#include <utility>

#include "batch/batch_inputs.h"
#include "model/output_name.h"
#include "platform/platform.h"
#include "platform/windows_wildcards.h"
#include "single/run_conversion.h"

namespace quelmor {

namespace {

// Two spellings of one path give one key: absolute, "." and ".." resolved by their names,
// separators alike, and on a file system that ignores case, in capitals by its rule (letters
// beyond ASCII too: "würfel.dxf" and "WÜRFEL.dxf" are one file there).
std::string PathKey(const std::string& path) {
  std::string absolute = platform::AbsolutePath(path);
  if (platform::kPathsIgnoreCase) absolute = platform::CapitalsOfName(absolute);
  for (char& c : absolute) {
    if (platform::kPathSeparators.find(c) != std::string_view::npos && c != ':') c = '/';
  }
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= absolute.size()) {
    std::size_t end = absolute.find('/', start);
    if (end == std::string::npos) end = absolute.size();
    const std::string part = absolute.substr(start, end - start);
    if (part == "..") {
      if (parts.size() > 1) parts.pop_back();
    } else if (part != "." && (!part.empty() || parts.empty())) {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string key;
  for (const std::string& part : parts) key += part + "/";
  return key;
}

using Identity = std::pair<std::uint64_t, std::uint64_t>;

struct OutputOwner {
  std::size_t model;
  std::string path;
};

void Refuse(PlannedModel& planned, std::string reason) {
  if (!planned.failure.empty()) return;
  planned.failure = "refused: " + std::move(reason);
  planned.refused = true;
}

std::string FileNameOf(const std::string& path) {
  const std::string name = path.substr(path.find_last_of(platform::kPathSeparators) + 1);
  return platform::kPathsIgnoreCase ? platform::CapitalsOfName(name) : name;
}

// A clash of two models whose file names differ only after their first dot goes away with the
// whole names: the refusal says so.
std::string ClashHint(const PlannedModel& one, const PlannedModel& other, bool full_names) {
  if (full_names || FileNameOf(one.model) == FileNameOf(other.model)) return "";
  return " (--names full names each by its whole file name)";
}

void CheckPlan(std::vector<PlannedModel>& plan, bool full_names) {
  std::map<std::string, std::size_t> input_keys;
  std::map<Identity, std::size_t> input_ids;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    if (!plan[i].found) continue;
    input_keys.emplace(PathKey(plan[i].model), i);
    const platform::PathInfo info = platform::QueryPath(plan[i].model);
    if (info.kind == platform::PathKind::kFile)
      input_ids.emplace(Identity{info.device, info.fileId}, i);
  }
  std::map<std::string, OutputOwner> output_keys;
  std::map<Identity, OutputOwner> output_ids;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    PlannedModel& planned = plan[i];
    if (!planned.found) continue;
    for (const std::string* output : OutputsOf(planned)) {
      const std::string key = PathKey(platform::LinkedPath(*output));
      const platform::PathInfo info = platform::QueryPath(*output);
      const Identity id{info.device, info.fileId};
      const bool exists = info.kind != platform::PathKind::kMissing;
      // On an input: the single run's protection of its model, for every model of the run.
      auto input = input_keys.find(key);
      if (input == input_keys.end() && exists) {
        const auto by_id = input_ids.find(id);
        if (by_id != input_ids.end()) input = input_keys.find(PathKey(plan[by_id->second].model));
      }
      if (input != input_keys.end()) {
        Refuse(planned, *output + " would overwrite the model " + plan[input->second].model);
        continue;
      }
      // On another model's output: both are refused.
      const OutputOwner* other = nullptr;
      if (const auto same = output_keys.find(key); same != output_keys.end()) {
        other = &same->second;
      } else if (exists) {
        if (const auto same_id = output_ids.find(id); same_id != output_ids.end()) {
          other = &same_id->second;
        }
      }
      if (other != nullptr && other->model != i) {
        const std::string hint = ClashHint(planned, plan[other->model], full_names);
        Refuse(planned, *output + " is also an output of " + plan[other->model].model + hint);
        Refuse(plan[other->model], other->path + " is also an output of " + planned.model + hint);
        continue;
      }
      output_keys.emplace(key, OutputOwner{i, *output});
      if (exists) output_ids.emplace(id, OutputOwner{i, *output});
    }
  }
}

// --skip-existing and --newer: a model whose outputs all exist (and are newer than it, to the
// second, so that one written in the same second as its model is converted again) is skipped.
void SkipIfDone(PlannedModel& planned, bool newer) {
  if (!planned.found || !planned.failure.empty()) return;
  const std::int64_t model_time = platform::QueryPath(planned.model).modifiedSeconds;
  for (const std::string* output : OutputsOf(planned)) {
    const platform::PathInfo info = platform::QueryPath(*output);
    if (info.kind != platform::PathKind::kFile) return;
    if (newer && info.modifiedSeconds <= model_time) return;
  }
  planned.failure =
      newer ? "skipped: its outputs are newer than the model" : "skipped: its outputs exist";
  planned.skipped = true;
}

}  // namespace

std::string BatchDrawingName(const std::string& model_path, const std::string& output_dir,
                             const std::string& relative_dir, bool full_names) {
  const std::size_t name_start = model_path.find_last_of(platform::kPathSeparators) + 1;
  if (full_names) {
    std::string name = model_path.substr(name_start);
    if (HasModelSuffix(name)) name.resize(name.size() - 4);
    const std::string folder =
        output_dir.empty() ? model_path.substr(0, name_start) : JoinPath(output_dir, relative_dir);
    return JoinPath(folder, name + ".dxf");
  }
  if (output_dir.empty()) return DeriveOutputName(model_path, platform::kPathSeparators);
  return JoinPath(JoinPath(output_dir, relative_dir),
                  DeriveOutputName(model_path.substr(name_start), platform::kPathSeparators));
}

const PlannedModel* FindInPlan(const std::vector<PlannedModel>& plan, const std::string& path) {
  const std::string key = PathKey(platform::LinkedPath(path));
  const platform::PathInfo info = platform::QueryPath(path);
  for (const PlannedModel& planned : plan) {
    std::vector<const std::string*> named_paths = OutputsOf(planned);
    named_paths.push_back(&planned.model);
    for (const std::string* named : named_paths) {
      if (PathKey(platform::LinkedPath(*named)) == key) return &planned;
      if (info.kind == platform::PathKind::kMissing) continue;
      const platform::PathInfo other = platform::QueryPath(*named);
      if (other.kind != platform::PathKind::kMissing && other.device == info.device &&
          other.fileId == info.fileId) {
        return &planned;
      }
    }
  }
  return nullptr;
}

std::vector<const std::string*> OutputsOf(const PlannedModel& planned) {
  std::vector<const std::string*> outputs;
  for (const std::string* output : {&planned.drawing, &planned.glb, &planned.obj, &planned.mtl,
                                    &planned.stl, &planned.trace, &planned.listing}) {
    if (!output->empty()) outputs.push_back(output);
  }
  return outputs;
}

std::vector<PlannedModel> PlanBatch(const BatchOptions& options, std::vector<std::string>* notes) {
  FoundModels found = FindModels(options);
  *notes = std::move(found.notes);
  std::vector<PlannedModel> plan;
  plan.reserve(found.models.size());
  for (const FoundModel& item : found.models) {
    PlannedModel planned;
    planned.model = item.path;
    const platform::PathInfo info = platform::QueryPath(item.path);
    if (!item.failure.empty() || info.kind != platform::PathKind::kFile) {
      planned.failure = item.failure.empty() ? CannotOpenModel(info) : item.failure;
      plan.push_back(std::move(planned));
      continue;
    }
    planned.size = info.size;
    planned.found = true;
    const std::string drawing =
        BatchDrawingName(item.path, options.outputDir, item.relativeDir, options.fullNames);
    const std::string name = drawing.substr(0, drawing.size() - 4);
    const OutputFormats& formats = options.formats;
    if (formats.dxf) planned.drawing = drawing;
    if (formats.glb) planned.glb = name + ".glb";
    if (formats.obj) planned.obj = name + ".obj";
    if (formats.obj) planned.mtl = name + ".mtl";
    if (formats.stl) planned.stl = name + ".stl";
    if (options.trace) planned.trace = name + ".Dbg.txt";
    if (options.listing) planned.listing = name + ".listing.txt";
    if (!options.outputDir.empty())
      planned.outputFolder = JoinPath(options.outputDir, item.relativeDir);
    plan.push_back(std::move(planned));
  }
  CheckPlan(plan, options.fullNames);
  if (options.skipExisting || options.newer) {
    for (PlannedModel& planned : plan) SkipIfDone(planned, options.newer);
  }
  return plan;
}

}  // namespace quelmor
