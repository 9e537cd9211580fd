/*
 * Turns a finished plan into text and an exit status without converting a model. Each planned
 * model gets a made-up result, which feeds the same totals and, for a failure, the same line
 * format as a real run. The text is collected whole and printed once at the end.
 */
#include "batch/batch_dry_run.h"

#include "batch/batch_lines.h"
#include "batch/batch_totals.h"

namespace quelmor {

int PrintDryRun(const BatchOptions& options, const std::vector<PlannedModel>& plan,
                const std::vector<std::string>& notes) {
  void (*print)(const std::string&) = options.report == "-" ? PrintToStderr : PrintToStdout;
  std::string text;
  for (const std::string& note : notes) text += note + "\n";
  BatchTotals totals;
  for (const PlannedModel& planned : plan) {
    ModelResult result;
    // Here "converted" only means that the plan holds no failure.
    result.converted = planned.failure.empty();
    AddToTotals(totals, planned, result);
    if (result.converted) {
      std::string line = planned.model;
      const char* before = " -> ";
      for (const std::string* output : OutputsOf(planned)) {
        line += before + *output;
        before = ", ";
      }
      // ModelLine would add the counts of entities, which are unknown before a conversion, so this
      // line is built by hand.
      text += line + ": would be converted\n";
      continue;
    }
    result.message = planned.failure;
    text += ModelLine(planned, result);
  }
  text += "dry run, nothing written: " + std::to_string(totals.models) +
          (totals.models == 1 ? " model: " : " models: ") + std::to_string(totals.converted) +
          " to convert, " + std::to_string(totals.failed) + " failing, " +
          std::to_string(totals.refused) + " refused, " + std::to_string(totals.skipped) +
          " skipped\n";
  print(text);
  // Skipped models alone leave the status at 0.
  return totals.failed + totals.refused > 0 ? 1 : 0;
}

}  // namespace quelmor
