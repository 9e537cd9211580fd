// The plan's check of its paths, a pure function of what is known of each path: no output may
// land on an input of the run (the single run's protection of its model, for every model), and
// no two models may share an output (both are refused). Two paths are one when their keys
// (PathKey) are equal, or when both exist and are one file (a hard link, a link, another
// spelling the keys do not see).
#ifndef QUELMOR_BATCH_PLAN_CHECK_H_
#define QUELMOR_BATCH_PLAN_CHECK_H_

#include <cstdint>
#include <string>
#include <vector>

#include "batch/path_rules.h"

namespace quelmor {

// What the check knows of one path: its key, and the identity of the file there, if any.
struct PathFacts {
  std::string key;
  bool identified = false;  // something is there, and `device` and `fileId` say which file
  std::uint64_t device = 0;
  std::uint64_t fileId = 0;
};

// One model of the plan as the check sees it. A model that was not found is not checked.
struct CheckedModel {
  std::string model;  // as named, for the refusal's text
  bool found = false;
  PathFacts modelFacts;                // identified only when it is a file
  std::vector<std::string> outputs;    // as named, every kind the run writes
  std::vector<PathFacts> outputFacts;  // of each of `outputs`
};

// True when the two paths are one, as the check compares them.
bool SamePath(const PathFacts& one, const PathFacts& other);

// The first of `models`, found or not, whose model file or one of whose outputs is `path`;
// models.size() for none (a report must name none of them).
std::size_t ModelNamedBy(const std::vector<CheckedModel>& models, const PathFacts& path);

// For each model, the reason it is refused for ("" for none; the first reason found holds):
// "OUTPUT would overwrite the model MODEL", or "OUTPUT is also an output of MODEL", which
// refuses both, with a hint at --names full when their file names differ (in `rules`' case) and
// `full_names` is not in use.
std::vector<std::string> PlanRefusals(const std::vector<CheckedModel>& models, bool full_names,
                                      const PathRules& rules);

}  // namespace quelmor

#endif  // QUELMOR_BATCH_PLAN_CHECK_H_
