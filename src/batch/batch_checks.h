// The output places of a batch run, checked before any model is read, so that a run that could
// not put its report or its outputs anywhere fails at once (status 2) and writes nothing.
#ifndef QUELMOR_BATCH_BATCH_CHECKS_H_
#define QUELMOR_BATCH_BATCH_CHECKS_H_

#include <string>
#include <vector>

#include "batch/batch_options.h"
#include "batch/batch_plan.h"

namespace quelmor {

// Before the plan: a report's name must be free, or an earlier report of this program (by how
// it begins), in a folder that exists; the output folder, when it exists, must be a folder.
// False with `*error` set (a text that names the option) otherwise.
bool CheckOutputPlaces(const BatchOptions& options, std::string* error);

// After the plan: the report must not land on a model of the run or on an output of one.
bool CheckReportAgainstPlan(const BatchOptions& options, const std::vector<PlannedModel>& plan,
                            std::string* error);

// The output folder made, with its parents; false with `*error` set when it cannot be.
bool MakeOutputFolder(const BatchOptions& options, std::string* error);

}  // namespace quelmor

#endif  // QUELMOR_BATCH_BATCH_CHECKS_H_
