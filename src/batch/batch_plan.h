// What a batch run will do, decided before any conversion starts: the models that its
// arguments stand for, in order, the outputs of each, and which models are refused because an
// output would land on another model's output or on an input of the run.
#ifndef QUELMOR_BATCH_BATCH_PLAN_H_
#define QUELMOR_BATCH_BATCH_PLAN_H_

#include <cstdint>
#include <string>
#include <vector>

#include "batch/batch_options.h"

namespace quelmor {

struct PlannedModel {
  std::string model;   // as named on the command line, or the folder's path joined with its own
  bool found = false;  // a file to convert; else it has no outputs
  // The outputs, each empty unless asked for (the drawing by default).
  std::string drawing;
  std::string glb;
  std::string obj;
  std::string mtl;  // with the OBJ
  std::string stl;
  std::string trace;
  std::string listing;
  std::string outputFolder;  // made before the outputs are written (with --output-dir only)
  // Set when the model is not converted: the reason, as its line gives it.
  std::string failure;
  bool refused = false;    // the failure is a refusal of the plan check
  bool skipped = false;    // the failure is a skip of --skip-existing or --newer
  std::uint64_t size = 0;  // of the model file, for the progress
};

// Every output of `planned` that is asked for, the drawing first.
std::vector<const std::string*> OutputsOf(const PlannedModel& planned);

// The models in the order of the arguments (FindModels); each planned model is checked against
// all the others. `*notes` gets a line for each model named again, converted once.
std::vector<PlannedModel> PlanBatch(const BatchOptions& options, std::vector<std::string>* notes);

// The planned model that `path` is the model file or an output of, if any.
const PlannedModel* FindInPlan(const std::vector<PlannedModel>& plan, const std::string& path);

}  // namespace quelmor

#endif  // QUELMOR_BATCH_BATCH_PLAN_H_
