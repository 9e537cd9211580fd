// Temporary files that an earlier run left behind (it was killed, or the machine went down):
// removed from the folders where this run writes, when they are of the batch mode's own pattern
// and old enough that no run still writes them.
#ifndef QUELMOR_BATCH_STALE_TEMPORARY_FILES_H_
#define QUELMOR_BATCH_STALE_TEMPORARY_FILES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "batch/batch_plan.h"

namespace quelmor {

// A temporary file is stale once it has not been written for a day.
constexpr std::int64_t kStaleAfterSeconds = 24 * 60 * 60;

// Removes, from each folder that an output of a model to be converted lands in, every regular
// file (no link, no folder) whose name is one of TemporaryFileName's and that was last written
// more than a day before `now_seconds`; one note line for each file removed.
std::vector<std::string> RemoveStaleTemporaryFiles(const std::vector<PlannedModel>& plan,
                                                   std::int64_t now_seconds);

// The same, a day before the time of the call.
std::vector<std::string> RemoveStaleTemporaryFilesNow(const std::vector<PlannedModel>& plan);

}  // namespace quelmor

#endif  // QUELMOR_BATCH_STALE_TEMPORARY_FILES_H_
