// What a batch run's jobs, its printing thread and an end request from outside share, and how a
// finished model is taken into the totals and the report.
#ifndef QUELMOR_BATCH_BATCH_STATE_H_
#define QUELMOR_BATCH_BATCH_STATE_H_

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "batch/batch_lines.h"
#include "batch/batch_plan.h"
#include "batch/batch_report.h"
#include "batch/batch_totals.h"
#include "batch/convert_planned_model.h"
#include "batch/report_file.h"
#include "io/atomic_output.h"

namespace quelmor {

// Models finished while an earlier one is still converting wait for their lines; the jobs take
// no new model while those waiting weigh more than this (their report entries, and a share for
// the rest of each result), so that memory stays bounded behind one slow model.
inline constexpr std::uint64_t kWaitingResultsLimit = 8 * 1024 * 1024;
inline constexpr std::uint64_t kResultWeight = 512;

// How long an end request waits to finish the report.
inline constexpr std::chrono::seconds kEndRequestPatience{2};

// The locks, each taken before those below it: `printLock` guards which models are printed,
// the totals and the report (`printing` keeps their lines in order once it is let go);
// `finishing` makes putting a model's outputs in place and marking it done one step, which an
// end request does not split; `lock` guards the results.
struct BatchState {
  const std::vector<PlannedModel>* plan = nullptr;
  std::vector<ModelResult> results;
  std::vector<std::string> entries;  // each model's report entry, made by its job
  std::vector<char> done;            // by model
  std::uint64_t bytesDone = 0;
  // By job: how far it has read its model, 0 between models.
  std::unique_ptr<std::atomic<std::uint64_t>[]> reached;
  unsigned jobs = 0;
  unsigned processorsPerJob = 2;  // the threads a large model's meshes may keep busy
  std::size_t modelsDone = 0;
  std::size_t next = 0;             // the first model no job has taken
  std::uint64_t waitingWeight = 0;  // of the finished results not printed yet
  std::mutex lock;
  std::condition_variable changed;  // a model is done
  std::condition_variable room;     // results were printed and let go
  TemporaryFiles temporaryFiles;
  bool withReport = false;
  bool quiet = false;
  void (*print)(const std::string&) = PrintToStdout;

  // Timed, both: an end request waits for them only so long (the main thread may be held up
  // writing a report to a full pipe, a job renaming on a slow disk), and leaves the report out
  // rather than never end.
  std::timed_mutex printLock;
  std::timed_mutex finishing;
  std::timed_mutex printing;  // held while lines are printed, taken with `printLock` held
  std::size_t printed = 0;    // the models whose lines (and entries) are out
  BatchTotals totals;
  ReportFile report;
};

// A model whose line is out (or, at an interruption, that has finished): in the totals, and in
// the report.
inline void Account(BatchState& state, std::size_t model, const ModelResult& result,
                    const std::string& entry) {
  if (state.report.open) {
    if (state.totals.models > 0) AppendToReport(state.report, kReportEntrySeparator);
    AppendToReport(state.report, entry);
  }
  AddToTotals(state.totals, (*state.plan)[model], result);
}

}  // namespace quelmor

#endif  // QUELMOR_BATCH_BATCH_STATE_H_
