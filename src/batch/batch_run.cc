/*
 * Runs a batch from command line to exit status. RunBatch checks the options, makes the plan,
 * opens the report and starts the jobs; each job in Work takes the next model, converts it and
 * files the result under the model's index in the shared BatchState. The main thread meanwhile
 * calls PrintReady, which takes finished results in plan order, adds them to the totals and the
 * report, and prints their lines. Results thus may finish in any order but come out in the order
 * of the plan. Jobs pause when too many finished results wait to be printed.
 */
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
#include "batch/batch_end_request.h"
#include "batch/batch_lines.h"
#include "batch/batch_options.h"
#include "batch/batch_plan.h"
#include "batch/batch_progress.h"
#include "batch/batch_report.h"
#include "batch/batch_state.h"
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

void Work(BatchState& state, unsigned job) {
  const std::vector<PlannedModel>& plan = *state.plan;
  // Outlives the single model, so that its thread is started at the job's first large model and
  // used again for later ones.
  WriteBehind behind;
  for (;;) {
    std::size_t i = 0;
    {
      std::unique_lock<std::mutex> held(state.lock);
      // This cannot lock up: models are handed out in order, so the one that printing waits for
      // already has a job. With empty entries, 16384 waiting results weigh exactly the limit, and
      // one more makes the jobs pause.
      state.room.wait(held, [&] { return state.waitingWeight <= kWaitingResultsLimit; });
      if (state.next >= plan.size()) break;
      i = state.next++;
    }
    WriteBehind* writer = nullptr;
    if (plan[i].size >= kWriteBehindFrom) {
      if (!behind.thread.joinable()) StartWriteBehind(behind, kChunksBehind, kChunkBehindSize);
      writer = &behind;
    }
    ModelResult result =
        ConvertPlannedModel(plan[i], state.temporaryFiles, writer, state.processorsPerJob,
                            state.withReport, &state.reached[job]);
    // Held by an end request to the end of the process, which this job then waits for.
    const std::lock_guard<std::timed_mutex> finishing(state.finishing);
    // Jobs take turns from here to the end of the round; only the conversion above runs in
    // parallel.
    CommitOutputs(result, state.temporaryFiles);
    std::string entry;
    if (state.withReport) {
      entry = ReportEntry(plan[i], result);
      // The layers are in the entry now; a model of many layers holds them no longer.
      result.counts.byLayer = {};
    }
    const std::lock_guard<std::mutex> held(state.lock);
    // Measured before the entry is moved away, and PrintReady has to subtract the same sum. An
    // entry of 1488 bytes weighs 2000.
    state.waitingWeight += entry.size() + kResultWeight;
    state.results[i] = std::move(result);
    state.entries[i] = std::move(entry);
    state.done[i] = 1;
    state.bytesDone += plan[i].size;
    // Reset under the same lock that adds the full size to `bytesDone`, so that PrintReady does
    // not count this model twice.
    state.reached[job] = 0;
    ++state.modelsDone;
    state.changed.notify_one();
  }
  StopWriteBehind(behind);
}

// The lines of the models done from `state.printed` on, in order, until one is not done; their
// results let go once printed.
void PrintReady(BatchState& state, std::unique_lock<std::mutex>& held, BatchProgress& progress,
                bool quiet, void (*print)(const std::string&)) {
  const std::vector<PlannedModel>& plan = *state.plan;
  // `held` has to come in unlocked, because `printLock` goes before `lock`; it is unlocked again
  // on return.
  std::unique_lock<std::timed_mutex> print_held(state.printLock);
  held.lock();
  const std::size_t from = state.printed;
  std::size_t to = from;
  std::vector<ModelResult> results;
  std::vector<std::string> entries;
  // With 3 printed and models 3, 4 and 6 done, this takes 3 and 4 and stops at 5; model 6 waits
  // for a later call.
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
  // All of them, since several jobs may be waiting for room.
  state.room.notify_all();

  std::string lines;
  for (std::size_t k = 0; k < results.size(); ++k) {
    // Quiet or not, each model goes into the totals and an open report; `quiet` only holds back
    // the lines of converted and skipped ones.
    Account(state, from + k, results[k], entries[k]);
    if (!quiet || !(results[k].converted || plan[from + k].skipped)) {
      lines += ModelLine(plan[from + k], results[k]);
    }
  }
  // The lines without the lock: a reader that stops reading must not keep an end request from
  // finishing the report. `printing`, taken before the lock is let go, keeps an end request's
  // lines behind these.
  const std::lock_guard<std::timed_mutex> printing(state.printing);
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
  platform::WatchEndRequests(OnBatchEndRequest, &state);
  std::vector<std::string> notes;
  const std::vector<PlannedModel> plan = PlanBatch(options, &notes);
  if (options.dryRun) {
    // The watcher was given a pointer to `state`, a local of this function, so every return from
    // here on stops the watching first.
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
  // A report on standard output has that stream to itself, so the lines move to standard error.
  state.print = options.report == "-" ? PrintToStderr : PrintToStdout;
  {
    const std::lock_guard<std::timed_mutex> print_held(state.printLock);
    std::string cause;
    // A report path that fails this check ends the run before stale files are removed or the
    // report is created.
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
      // The report was opened just above and must not stay behind when the run cannot start.
      AbandonReportFile(state.report, state.temporaryFiles);
      ready = false;
    }
    if (!ready) {
      platform::StopWatchingEndRequests();
      return WrongCommandLine(error);
    }
  }

  unsigned jobs = options.jobs != 0 ? options.jobs : std::thread::hardware_concurrency();
  // hardware_concurrency may return 0, which becomes 1 here. Three models on eight threads get
  // three jobs; the inner max keeps the upper bound at 1 for an empty plan.
  jobs =
      std::clamp<unsigned>(jobs, 1, static_cast<unsigned>(std::max<std::size_t>(plan.size(), 1)));
  // The counters start at zero and have to exist before the first job runs.
  state.reached = std::make_unique<std::atomic<std::uint64_t>[]>(jobs);
  state.jobs = jobs;
  // 16 processors and 4 jobs give 4 each; 4 processors and 8 jobs would give 0, raised to 2.
  state.processorsPerJob = std::max(2U, platform::UsableProcessors() / jobs);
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
    // Tested under the lock that jobs hold when marking a model done, so a notification cannot
    // slip in before the wait. Waking early does no harm: PrintReady then finds nothing to print
    // and the loop tests again. With a progress line the wait is timed, so that bytes read show
    // before a model is finished.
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
  // Declared outside the block so that it outlasts `printLock`: the totals line is printed after
  // that lock is let go, yet still in its turn.
  std::unique_lock<std::timed_mutex> printing(state.printing, std::defer_lock);
  {
    const std::lock_guard<std::timed_mutex> print_held(state.printLock);
    printing.lock();
    totals = state.totals;
    if (state.withReport) {
      report_written = FinishReportFile(state.report, ReportTail(totals, plan.size(), false),
                                        state.temporaryFiles, &cause);
    }
  }
  if (!options.quiet) print(TotalsLine(totals));
  printing.unlock();
  if (!report_written) {
    PrintToStderr("quelmor: --report " + options.report + ": cannot write it: " + cause + "\n");
  }
  // Skipped models count as success, refused ones do not: of 10 planned, 8 converted and 2 skipped
  // give 0, while 7 and 2 give 1. An empty plan succeeds if its report could be written.
  const bool failed = totals.converted + totals.skipped != plan.size() || !report_written;
  platform::StopWatchingEndRequests();
  if (failed && KeyWaitIsWanted()) platform::WaitForKeyPress();
  return failed ? 1 : 0;
}

}  // namespace quelmor
