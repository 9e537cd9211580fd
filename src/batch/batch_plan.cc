#include "batch/batch_plan.h"

#include <utility>

#include "batch/batch_inputs.h"
#include "batch/output_names.h"
#include "batch/path_rules.h"
#include "batch/plan_check.h"
#include "platform/platform.h"

namespace quelmor {

namespace {

// The key of a path as named: made absolute against the current folder (a lookup of the
// current folder only; links are not followed).
std::string KeyOf(const std::string& path) {
  return PathKey(platform::AbsolutePath(path), SystemPathRules());
}

// What the check knows of the path `key` stands for: the identity of what is at `path`, a file
// only with `files_only`.
PathFacts FactsOf(std::string key, const std::string& path, bool files_only) {
  const platform::PathInfo info = platform::QueryPath(path);
  PathFacts facts;
  facts.key = std::move(key);
  facts.identified = files_only ? info.kind == platform::PathKind::kFile
                                : info.kind != platform::PathKind::kMissing;
  if (facts.identified) {
    facts.device = info.device;
    facts.fileId = info.fileId;
  }
  return facts;
}

// An output (or a path that may name one) by the link at its place, if any.
PathFacts OutputFactsOf(const std::string& path) {
  return FactsOf(KeyOf(platform::LinkedPath(path)), path, false);
}

void CheckPlan(std::vector<PlannedModel>& plan, bool full_names) {
  std::vector<CheckedModel> checked(plan.size());
  for (std::size_t i = 0; i < plan.size(); ++i) {
    if (!plan[i].found) continue;
    checked[i].model = plan[i].model;
    checked[i].found = true;
    checked[i].modelFacts = FactsOf(KeyOf(plan[i].model), plan[i].model, true);
    for (const std::string* output : OutputsOf(plan[i])) {
      checked[i].outputs.push_back(*output);
      checked[i].outputFacts.push_back(OutputFactsOf(*output));
    }
  }
  std::vector<std::string> refusals = PlanRefusals(checked, full_names, SystemPathRules());
  for (std::size_t i = 0; i < plan.size(); ++i) {
    if (refusals[i].empty() || !plan[i].failure.empty()) continue;
    plan[i].failure = std::move(refusals[i]);
    plan[i].refused = true;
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

const PlannedModel* FindInPlan(const std::vector<PlannedModel>& plan, const std::string& path) {
  std::vector<CheckedModel> named(plan.size());
  for (std::size_t i = 0; i < plan.size(); ++i) {
    named[i].modelFacts = OutputFactsOf(plan[i].model);
    for (const std::string* output : OutputsOf(plan[i])) {
      named[i].outputFacts.push_back(OutputFactsOf(*output));
    }
  }
  const std::size_t at = ModelNamedBy(named, OutputFactsOf(path));
  return at < plan.size() ? &plan[at] : nullptr;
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
    NameOutputs(planned, item.relativeDir, options, SystemPathRules());
    plan.push_back(std::move(planned));
  }
  CheckPlan(plan, options.fullNames);
  if (options.skipExisting || options.newer) {
    for (PlannedModel& planned : plan) SkipIfDone(planned, options.newer);
  }
  return plan;
}

}  // namespace quelmor
