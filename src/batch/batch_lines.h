// The texts that a batch run prints: one line per model and the line of totals.
#ifndef QUELMOR_BATCH_BATCH_LINES_H_
#define QUELMOR_BATCH_BATCH_LINES_H_

#include <chrono>
#include <string>

#include "batch/batch_plan.h"
#include "batch/batch_totals.h"
#include "batch/convert_planned_model.h"

namespace quelmor {

// "MODEL -> OUTPUTS: COUNTS" (with the meshes' counts when they were asked for) or
// "MODEL -> OUTPUTS: WHY", ending in "\n".
std::string ModelLine(const PlannedModel& planned, const ModelResult& result);

// "N models: C converted, F failed, R refused; COUNTS" (with ", S skipped" after the refused
// when any was), ending in "\n".
std::string TotalsLine(const BatchTotals& totals);

// Text of the batch mode on standard output or standard error, with the platform's line ends.
void PrintToStdout(const std::string& text);
void PrintToStderr(const std::string& text);

// The line of a wrong command line on standard error; returns its exit status, 2.
int WrongCommandLine(const std::string& error);

// `print(text)`, waiting for it `patience` at most: at the end of the process, a reader that
// stopped reading must not keep it from ending.
void PrintWithin(void (*print)(const std::string&), const std::string& text,
                 std::chrono::milliseconds patience);

}  // namespace quelmor

#endif  // QUELMOR_BATCH_BATCH_LINES_H_
