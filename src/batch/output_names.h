// The names of a planned model's outputs, pure functions of its path, the options and the
// system's path rules: the drawing beside the model or under --output-dir, named by the single
// run's rule or by the whole file name, and every other output named after the drawing.
#ifndef QUELMOR_BATCH_OUTPUT_NAMES_H_
#define QUELMOR_BATCH_OUTPUT_NAMES_H_

#include <string>

#include "batch/batch_options.h"
#include "batch/batch_plan.h"
#include "batch/path_rules.h"

namespace quelmor {

// The drawing of the model at `model_path`: beside it, or under `output_dir` + `relative_dir`;
// the name rule of the single run applies to the model's file name, or with `full_names` its
// whole name without its .mdl ("part.a.mdl" gives "part.a.dxf").
std::string BatchDrawingName(const std::string& model_path, const std::string& output_dir,
                             const std::string& relative_dir, bool full_names,
                             const PathRules& rules);

// Sets the outputs of `planned` (its model named) that `options` ask for, and the output folder
// with --output-dir; `relative_dir` is the model's folder below its FOLDER argument.
void NameOutputs(PlannedModel& planned, const std::string& relative_dir,
                 const BatchOptions& options, const PathRules& rules);

}  // namespace quelmor

#endif  // QUELMOR_BATCH_OUTPUT_NAMES_H_
