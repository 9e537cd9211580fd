#include "batch/plan_check.h"

#include <map>
#include <utility>

#include "platform/windows_wildcards.h"

namespace quelmor {

namespace {

using Identity = std::pair<std::uint64_t, std::uint64_t>;

struct OutputOwner {
  std::size_t model;
  std::string path;
};

std::string ComparedName(std::string_view path, const PathRules& rules) {
  const std::string_view name = FileNameOf(path, rules);
  return rules.ignoresCase ? platform::CapitalsOfName(name) : std::string(name);
}

// A clash of two models whose file names differ only after their first dot goes away with the
// whole names: the refusal says so.
std::string ClashHint(const std::string& one, const std::string& other, bool full_names,
                      const PathRules& rules) {
  if (full_names || ComparedName(one, rules) == ComparedName(other, rules)) return "";
  return " (--names full names each by its whole file name)";
}

void Refuse(std::string& refusal, std::string reason) {
  if (refusal.empty()) refusal = "refused: " + std::move(reason);
}

}  // namespace

bool SamePath(const PathFacts& one, const PathFacts& other) {
  return one.key == other.key || (one.identified && other.identified &&
                                  one.device == other.device && one.fileId == other.fileId);
}

std::size_t ModelNamedBy(const std::vector<CheckedModel>& models, const PathFacts& path) {
  for (std::size_t i = 0; i < models.size(); ++i) {
    if (SamePath(path, models[i].modelFacts)) return i;
    for (const PathFacts& output : models[i].outputFacts) {
      if (SamePath(path, output)) return i;
    }
  }
  return models.size();
}

std::vector<std::string> PlanRefusals(const std::vector<CheckedModel>& models, bool full_names,
                                      const PathRules& rules) {
  std::vector<std::string> refusals(models.size());
  std::map<std::string, std::size_t> input_keys;
  std::map<Identity, std::size_t> input_ids;
  for (std::size_t i = 0; i < models.size(); ++i) {
    if (!models[i].found) continue;
    const PathFacts& facts = models[i].modelFacts;
    input_keys.emplace(facts.key, i);
    if (facts.identified) input_ids.emplace(Identity{facts.device, facts.fileId}, i);
  }
  std::map<std::string, OutputOwner> output_keys;
  std::map<Identity, OutputOwner> output_ids;
  for (std::size_t i = 0; i < models.size(); ++i) {
    const CheckedModel& checked = models[i];
    if (!checked.found) continue;
    for (std::size_t k = 0; k < checked.outputs.size(); ++k) {
      const std::string& output = checked.outputs[k];
      const PathFacts& facts = checked.outputFacts[k];
      const Identity id{facts.device, facts.fileId};
      // On an input: the single run's protection of its model, for every model of the run.
      auto input = input_keys.find(facts.key);
      if (input == input_keys.end() && facts.identified) {
        const auto by_id = input_ids.find(id);
        if (by_id != input_ids.end()) input = input_keys.find(models[by_id->second].modelFacts.key);
      }
      if (input != input_keys.end()) {
        Refuse(refusals[i], output + " would overwrite the model " + models[input->second].model);
        continue;
      }
      // On another model's output: both are refused.
      const OutputOwner* other = nullptr;
      if (const auto same = output_keys.find(facts.key); same != output_keys.end()) {
        other = &same->second;
      } else if (facts.identified) {
        if (const auto same_id = output_ids.find(id); same_id != output_ids.end()) {
          other = &same_id->second;
        }
      }
      if (other != nullptr && other->model != i) {
        const std::string& other_model = models[other->model].model;
        const std::string hint = ClashHint(checked.model, other_model, full_names, rules);
        Refuse(refusals[i], output + " is also an output of " + other_model + hint);
        Refuse(refusals[other->model],
               other->path + " is also an output of " + checked.model + hint);
        continue;
      }
      output_keys.emplace(facts.key, OutputOwner{i, output});
      if (facts.identified) output_ids.emplace(id, OutputOwner{i, output});
    }
  }
  return refusals;
}

}  // namespace quelmor
