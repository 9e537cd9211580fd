// --dry-run: the plan of a batch run printed, every output path and every refusal, and nothing
// written, not even a folder.
#ifndef QUELMOR_BATCH_BATCH_DRY_RUN_H_
#define QUELMOR_BATCH_BATCH_DRY_RUN_H_

#include <string>
#include <vector>

#include "batch/batch_options.h"
#include "batch/batch_plan.h"

namespace quelmor {

// The notes, a line per model ("MODEL -> OUTPUTS: would be converted", or the line of a model
// refused, skipped or that cannot be opened, as the run would print it) and a totals line.
// Returns the status the run would end with for what its plan already knows: 1 when a model
// would fail or be refused, 0 otherwise.
int PrintDryRun(const BatchOptions& options, const std::vector<PlannedModel>& plan,
                const std::vector<std::string>& notes);

}  // namespace quelmor

#endif  // QUELMOR_BATCH_BATCH_DRY_RUN_H_
