#include "batch/batch_dry_run.h"

#include "batch/batch_lines.h"

namespace quelmor {

int PrintDryRun(const BatchOptions& options, const std::vector<PlannedModel>& plan,
                const std::vector<std::string>& notes) {
  void (*print)(const std::string&) = options.report == "-" ? PrintToStderr : PrintToStdout;
  std::string text;
  for (const std::string& note : notes) text += note + "\n";
  std::size_t converted = 0;
  std::size_t failed = 0;
  std::size_t refused = 0;
  std::size_t skipped = 0;
  for (const PlannedModel& planned : plan) {
    if (planned.failure.empty()) {
      ++converted;
      std::string line = planned.model;
      const char* before = " -> ";
      for (const std::string* output : OutputsOf(planned)) {
        line += before + *output;
        before = ", ";
      }
      text += line + ": would be converted\n";
      continue;
    }
    ModelResult result;
    result.message = planned.failure;

    text += ModelLine(planned, result);
    if (planned.skipped) {
      ++skipped;
    } else if (planned.refused) {
      ++refused;
    } else {
      ++failed;
    }
  }
  text += "dry run, nothing written: " + std::to_string(plan.size()) +
          (plan.size() == 1 ? " model: " : " models: ") + std::to_string(converted) +
          " to convert, " + std::to_string(failed) + " failing, " + std::to_string(refused) +
          " refused, " + std::to_string(skipped) + " skipped\n";
  print(text);
  return failed + refused > 0 ? 1 : 0;
}

}  // namespace quelmor
