#include "batch/batch_run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "batch/batch_checks.h"
#include "batch/batch_dry_run.h"
#include "batch/batch_lines.h"
#include "batch/batch_options.h"
#include "batch/batch_plan.h"
#include "batch/batch_progress.h"
#include "batch/batch_report.h"
#include "batch/batch_totals.h"
#include "batch/convert_planned_model.h"
#include "batch/report_file.h"
#include "batch/stale_temporary_files.h"
#include "io/atomic_output.h"
#include "io/line_ends.h"
#include "io/write_behind.h"
#include "options/help_text.h"
#include "platform/platform.h"
#include "single/run_conversion.h"

namespace quelmor {

namespace {

// Models finished while an earlier one is still converting wait for their lines; the jobs take
// no new model while those waiting weigh more than this (their report entries, and a share for
// the rest of each result), so that memory stays bounded behind one slow model.
constexpr std::uint64_t kWaitingResultsLimit = 8 * 1024 * 1024;
constexpr std::uint64_t kResultWeight = 512;

// How long an end request waits to finish the report.
constexpr std::chrono::seconds kEndRequestPatience{2};

// What the jobs, the printing thread and the end of the process share. `lock` guards the
// results; `printLock` which models are printed, the totals and the report, and is taken first.
struct BatchState {
  const std::vector<PlannedModel>* plan = nullptr;
  std::vector<ModelResult> results;
  std::vector<std::string> entries;  // each model's report entry, made by its job
  std::vector<char> done;            // by model
  std::uint64_t bytesDone = 0;
  // By job: how far it has read its model, 0 between models.
  std::unique_ptr<std::atomic<std::uint64_t>[]> reached;
  unsigned jobs = 0;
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

  // Timed: an end request waits for it only so long (the main thread may be held up writing a
  // report to a full pipe), and leaves the report out rather than never end.
  std::timed_mutex printLock;
  std::size_t printed = 0;  // the models whose lines (and entries) are out
  BatchTotals totals;
  ReportFile report;
};

void Work(BatchState& state, unsigned job) {
  const std::vector<PlannedModel>& plan = *state.plan;
  WriteBehind behind;
  for (;;) {
    std::size_t i = 0;
    {
      std::unique_lock<std::mutex> held(state.lock);
      state.room.wait(held, [&] { return state.waitingWeight <= kWaitingResultsLimit; });
      if (state.next >= plan.size()) break;
      i = state.next++;
    }
    WriteBehind* writer = nullptr;
    if (plan[i].size >= kWriteBehindFrom) {
      if (!behind.thread.joinable()) StartWriteBehind(behind, kChunksBehind, kChunkBehindSize);
      writer = &behind;
    }
    ModelResult result = ConvertPlannedModel(plan[i], state.temporaryFiles, writer,
                                             state.withReport, &state.reached[job]);
    std::string entry;
    if (state.withReport) {
      entry = ReportEntry(plan[i], result);
      // The layers are in the entry now; a model of many layers holds them no longer.
      result.counts.byLayer = {};
    }
    const std::lock_guard<std::mutex> held(state.lock);
    state.waitingWeight += entry.size() + kResultWeight;
    state.results[i] = std::move(result);
    state.entries[i] = std::move(entry);
    state.done[i] = 1;
    state.bytesDone += plan[i].size;
    state.reached[job] = 0;
    ++state.modelsDone;
    state.changed.notify_one();
  }
  StopWriteBehind(behind);
}

// A model whose line is out (or, at an interruption, that has finished): in the totals, and
// in the report.
void Account(BatchState& state, std::size_t model, const ModelResult& result,
             const std::string& entry) {
  if (state.report.open) {
    if (state.totals.models > 0) AppendToReport(state.report, kReportEntrySeparator);
    AppendToReport(state.report, entry);
  }
  AddToTotals(state.totals, (*state.plan)[model], result);
}

// The end of the process asked from outside: the report gets every model that has finished,
// and says that the run was interrupted; no temporary file may stay behind.
void OnEndRequest(void* context) {
  auto& state = *static_cast<BatchState*>(context);
  std::string lines;
  {
    const std::unique_lock<std::timed_mutex> print_held(state.printLock, kEndRequestPatience);
    if (print_held.owns_lock() && state.plan != nullptr) {
      const std::lock_guard<std::mutex> held(state.lock);
      for (std::size_t i = state.printed; i < state.done.size(); ++i) {
        if (!state.done[i]) continue;
        Account(state, i, state.results[i], state.entries[i]);
        if (!state.quiet || !(state.results[i].converted || (*state.plan)[i].skipped))
          lines += ModelLine((*state.plan)[i], state.results[i]);
      }
      lines += "interrupted: " + TotalsLine(state.totals);
      std::string cause;
      if (state.report.open) {
        FinishReportFile(state.report, ReportTail(state.totals, state.done.size(), true),
                         state.temporaryFiles, &cause);
      }
    }
  }
  RemoveAllTemporaryFiles(state.temporaryFiles);
  // The lines of every model that finished, and what was done: a reader that stopped reading
  // holds the end up only so long.
  if (!lines.empty()) PrintWithin(state.print, lines, kEndRequestPatience);
}

// The lines of the models done from `state.printed` on, in order, until one is not done; their
// results let go once printed.
void PrintReady(BatchState& state, std::unique_lock<std::mutex>& held, BatchProgress& progress,
                bool quiet, void (*print)(const std::string&)) {
  const std::vector<PlannedModel>& plan = *state.plan;
  std::unique_lock<std::timed_mutex> print_held(state.printLock);
  held.lock();
  const std::size_t from = state.printed;
  std::size_t to = from;
  std::vector<ModelResult> results;
  std::vector<std::string> entries;
  for (; to < plan.size() && state.done[to]; ++to) {
    results.push_back(std::move(state.results[to]));
    entries.push_back(std::move(state.entries[to]));
    state.waitingWeight -= entries.back().size() + kResultWeight;
  }
  state.printed = to;
  const std::size_t models_done = state.modelsDone;
  std::uint64_t bytes_done = state.bytesDone;  // and what the jobs have read of their models
  for (unsigned j = 0; j < state.jobs; ++j) bytes_done += state.reached[j].load();
  held.unlock();
  state.room.notify_all();

  std::string lines;
  for (std::size_t k = 0; k < results.size(); ++k) {
    Account(state, from + k, results[k], entries[k]);
    if (!quiet || !(results[k].converted || plan[from + k].skipped)) {
      lines += ModelLine(plan[from + k], results[k]);
    }
  }
  // The lines without the lock: a reader that stops reading must not keep an end request from
  // finishing the report.
  print_held.unlock();
  if (!lines.empty()) {
    ClearProgress(progress);
    print(lines);
  }
  if (to < plan.size()) UpdateProgress(progress, models_done, bytes_done);
}

}  // namespace

int RunBatch(const std::vector<std::string>& arguments) {
  BatchOptions options;
  std::string error;
  if (!ParseBatchOptions(arguments, &options, &error)) return WrongCommandLine(error);
  if (options.help || options.version) {
    const std::string text = WithPlatformLineEnds(options.help ? HelpText() : VersionText());
    platform::WriteStdout(text.data(), text.size());
    return 0;
  }
  if (!CheckOutputPlaces(options, &error)) return WrongCommandLine(error);

  platform::KeepFreedMemoryForReuse();
  BatchState state;
  // Before the plan, so that an end request meanwhile finds the list of temporary files.
  platform::WatchEndRequests(OnEndRequest, &state);
  std::vector<std::string> notes;
  const std::vector<PlannedModel> plan = PlanBatch(options, &notes);
  if (options.dryRun) {
    platform::StopWatchingEndRequests();
    if (!CheckReportAgainstPlan(options, plan, &error)) return WrongCommandLine(error);
    return PrintDryRun(options, plan, notes);
  }
  state.plan = &plan;
  state.results.resize(plan.size());
  state.entries.resize(plan.size());
  state.done.assign(plan.size(), 0);
  state.withReport = !options.report.empty();
  state.quiet = options.quiet;
  state.print = options.report == "-" ? PrintToStderr : PrintToStdout;
  {
    const std::lock_guard<std::timed_mutex> print_held(state.printLock);
    std::string cause;
    bool ready = CheckReportAgainstPlan(options, plan, &error);
    if (ready) {
      // Before this run has a temporary file of its own.
      for (std::string& note : RemoveStaleTemporaryFilesNow(plan)) notes.push_back(std::move(note));
    }
    if (ready && state.withReport &&
        !OpenReportFile(state.report, options.report, ReportHead(), state.temporaryFiles, &cause)) {
      error = "--report " + options.report + ": cannot create it: " + cause;
      ready = false;
    }
    if (ready && !MakeOutputFolder(options, &error)) {
      AbandonReportFile(state.report, state.temporaryFiles);
      ready = false;
    }
    if (!ready) {
      platform::StopWatchingEndRequests();
      return WrongCommandLine(error);
    }
  }

  unsigned jobs = options.jobs != 0 ? options.jobs : std::thread::hardware_concurrency();
  jobs =
      std::clamp<unsigned>(jobs, 1, static_cast<unsigned>(std::max<std::size_t>(plan.size(), 1)));
  state.reached = std::make_unique<std::atomic<std::uint64_t>[]>(jobs);
  state.jobs = jobs;
  std::vector<std::thread> workers;
  for (unsigned j = 0; j < jobs; ++j) workers.emplace_back(Work, std::ref(state), j);

  void (*print)(const std::string&) = state.print;
  if (!options.quiet) {
    for (const std::string& note : notes) print(note + "\n");
  }
  std::uint64_t bytes_total = 0;
  for (const PlannedModel& planned : plan) bytes_total += planned.size;
  BatchProgress progress = StartProgress(plan.size(), bytes_total);

  std::unique_lock<std::mutex> held(state.lock);
  while (state.printed < plan.size()) {
    if (!state.done[state.printed]) {
      if (progress.shown) {
        state.changed.wait_for(held, kProgressInterval);
      } else {
        state.changed.wait(held);
      }
    }
    held.unlock();
    PrintReady(state, held, progress, options.quiet, print);
    held.lock();
  }
  held.unlock();
  for (std::thread& worker : workers) worker.join();
  ClearProgress(progress);

  BatchTotals totals;
  std::string cause;
  bool report_written = true;
  {
    const std::lock_guard<std::timed_mutex> print_held(state.printLock);
    totals = state.totals;
    if (state.withReport) {
      report_written = FinishReportFile(state.report, ReportTail(totals, plan.size(), false),
                                        state.temporaryFiles, &cause);
    }
  }
  if (!options.quiet) print(TotalsLine(totals));
  if (!report_written) {
    PrintToStderr("quelmor: --report " + options.report + ": cannot write it: " + cause + "\n");
  }
  const bool failed = totals.converted + totals.skipped != plan.size() || !report_written;
  platform::StopWatchingEndRequests();
  if (failed && KeyWaitIsWanted()) platform::WaitForKeyPress();
  return failed ? 1 : 0;
}

}  // namespace quelmor
