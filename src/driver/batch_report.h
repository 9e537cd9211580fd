// The batch run's report for programs: JSON, one entry per model in the order of the lines.
#ifndef QUELMOR_DRIVER_BATCH_REPORT_H_
#define QUELMOR_DRIVER_BATCH_REPORT_H_

#include <string>
#include <vector>

#include "driver/batch_plan.h"
#include "driver/convert_planned_model.h"

namespace quelmor {

// The report's text, ending in a line end of the platform's.
std::string BatchReport(const std::vector<PlannedModel>& plan,
                        const std::vector<ModelResult>& results);

}  // namespace quelmor

#endif  // QUELMOR_DRIVER_BATCH_REPORT_H_
