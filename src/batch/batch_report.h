// The batch run's report for programs, as text in pieces, so that it is written as the run goes
// and never held whole: the head, one entry per model in the order of the lines, the tail with
// the totals. Together they are one JSON object:
//   {"quelmor": VERSION, "models": [ENTRY, ...], "totals": {...}, "interrupted": false}
// Every piece ends in "\n"; the caller gives it the platform's line ends.
#ifndef QUELMOR_BATCH_BATCH_REPORT_H_
#define QUELMOR_BATCH_BATCH_REPORT_H_

#include <string>
#include <string_view>

#include "batch/batch_plan.h"
#include "batch/batch_totals.h"
#include "batch/convert_planned_model.h"

namespace quelmor {

// The opening, up to the models' array.
std::string ReportHead();

// One model's entry, without the comma that separates it from the one before: path, status,
// message, outputs, entities by kind and by layer (layers in their numeric order, one line
// each, so that a model of many layers stays a short text), unrecognised positions and time.
std::string ReportEntry(const PlannedModel& planned, const ModelResult& result);

// The separator before every entry but the first.
inline constexpr std::string_view kReportEntrySeparator = ",";

// The closing: the totals of the models whose entries came before it (totals.models of them),
// how many the run planned, and whether it was interrupted before it got through them.
std::string ReportTail(const BatchTotals& totals, std::size_t planned, bool interrupted);

// True when `start`, the first bytes of a file, is how a report of this program begins (with
// either line end): the mark by which an existing report may be replaced and any other file
// is not.
bool LooksLikeReport(std::string_view start);

// How many first bytes of a file LooksLikeReport needs.
inline constexpr std::size_t kReportMarkSize = 16;

}  // namespace quelmor

#endif  // QUELMOR_BATCH_BATCH_REPORT_H_
