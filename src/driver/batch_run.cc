#include "driver/batch_run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "driver/atomic_output.h"
#include "driver/batch_options.h"
#include "driver/batch_plan.h"
#include "driver/batch_progress.h"
#include "driver/batch_report.h"
#include "driver/convert_planned_model.h"
#include "driver/help_text.h"
#include "driver/run_conversion.h"
#include "driver/stale_temporary_files.h"
#include "driver/write_behind.h"
#include "model/convert_model.h"
#include "platform/platform.h"

namespace quelmor {

namespace {

constexpr int kWrongCommandLine = 2;

// What the workers and the printing thread share.
struct BatchState {
  const std::vector<PlannedModel>* plan = nullptr;
  std::vector<ModelResult> results;
  std::vector<char> done;  // by model, under `lock`
  std::uint64_t bytesDone = 0;
  std::size_t modelsDone = 0;
  std::mutex lock;
  std::condition_variable changed;
  std::atomic<std::size_t> next{0};
  TemporaryFiles temporaryFiles;
  bool countLayers = false;
};

// A job writes the outputs of a model from this size on through a thread of its own: on sixteen
// 16 MiB models, writing beside the conversion took the batch from 1.39 to 1.12 times the time
// of copying their drawings with cat (bench/RESULTS.md). A small model's outputs go in one or
// two pieces, and handing them over cost more than it gained (2,000 models of up to 64 KiB took
// 1.24 times as long).
constexpr std::uint64_t kWriteBehindFrom = 1024 * 1024;
// Its chunks: as large as the conversion's writes, and more of them gained nothing.
constexpr std::size_t kChunksBehind = 4;
constexpr std::size_t kChunkBehindSize = BufferSizes{}.output;

void Work(BatchState& state) {
  const std::vector<PlannedModel>& plan = *state.plan;
  WriteBehind behind;
  for (std::size_t i = state.next++; i < plan.size(); i = state.next++) {
    WriteBehind* writer = nullptr;
    if (plan[i].size >= kWriteBehindFrom) {
      if (!behind.thread.joinable()) StartWriteBehind(behind, kChunksBehind, kChunkBehindSize);
      writer = &behind;
    }
    ModelResult result =
        ConvertPlannedModel(plan[i], state.temporaryFiles, writer, state.countLayers);
    const std::lock_guard<std::mutex> held(state.lock);
    state.results[i] = std::move(result);
    state.done[i] = 1;
    state.bytesDone += plan[i].size;
    ++state.modelsDone;
    state.changed.notify_one();
  }
  StopWriteBehind(behind);
}

std::string Count(std::uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string CountsText(const KindCounts& counts, std::uint64_t unrecognised) {
  return Count(counts[KindIndex(EntityKind::kFace)], "face", "faces") + ", " +
         Count(counts[KindIndex(EntityKind::kPolyline)], "polyline", "polylines") + ", " +
         Count(counts[KindIndex(EntityKind::kLine)], "line", "lines") + ", " +
         Count(unrecognised, "unrecognised position", "unrecognised positions");
}

// What the meshes kept and dropped, and an STL's want of triangles, which would otherwise be a
// silent file of none.
std::string MeshText(const PlannedModel& planned, const ModelResult& result) {
  const MeshCounts& counts = result.meshCounts;
  std::string text = "; " + Count(counts.trianglesKept, "triangle", "triangles") + " and " +
                     Count(counts.segmentsKept, "segment", "segments") + " kept, " +
                     std::to_string(counts.trianglesDropped) + " and " +
                     std::to_string(counts.segmentsDropped) + " dropped";
  if (result.stl && counts.trianglesKept == 0) {
    text += "; " + planned.stl + " holds no triangle: the drawing has no face";
    if (result.counts.byKind[KindIndex(EntityKind::kFace)] > 0)
      text += " with three distinct corners";
  }
  return text;
}

std::string ModelLine(const PlannedModel& planned, const ModelResult& result) {
  std::string line = planned.model;
  const char* before = " -> ";
  for (const std::string* output : {&planned.drawing, &planned.glb, &planned.obj, &planned.stl}) {
    if (output->empty()) continue;
    line += before + *output;
    before = ", ";
  }
  line += ": ";
  if (result.converted) {
    line += CountsText(result.counts.byKind, result.unrecognisedPositions);
    if (result.meshes) line += MeshText(planned, result);
  } else {
    line += result.message;
  }
  return line + "\n";
}

struct Totals {
  std::uint64_t converted = 0;
  std::uint64_t failed = 0;
  std::uint64_t refused = 0;
  KindCounts entities{};
  std::uint64_t unrecognised = 0;
};

void Add(Totals& totals, const PlannedModel& planned, const ModelResult& result) {
  if (result.converted) {
    ++totals.converted;
  } else if (planned.refused) {
    ++totals.refused;
  } else {
    ++totals.failed;
  }
  for (std::size_t k = 0; k < totals.entities.size(); ++k) {
    totals.entities[k] += result.counts.byKind[k];
  }
  totals.unrecognised += result.unrecognisedPositions;
}

std::string TotalsLine(std::size_t models, const Totals& totals) {
  return Count(models, "model", "models") + ": " + std::to_string(totals.converted) +
         " converted, " + std::to_string(totals.failed) + " failed, " +
         std::to_string(totals.refused) + " refused; " +
         CountsText(totals.entities, totals.unrecognised) + "\n";
}

void WriteError(const std::string& text) {
  const std::string stored = WithPlatformLineEnds(text);
  platform::WriteStderr(stored.data(), stored.size());
}

// The end of the process asked from outside: no temporary file may stay behind.
void OnEndRequest(void* context) {
  RemoveAllTemporaryFiles(static_cast<BatchState*>(context)->temporaryFiles);
}

bool WriteReport(const std::string& path, const std::string& text, TemporaryFiles& files) {
  if (path == "-") return platform::WriteStdout(text.data(), text.size());
  platform::File file;
  std::string temporary;
  if (!CreateTemporaryFile(files, path, &file, &temporary)) return false;
  const bool written = platform::WriteFile(file, text.data(), text.size());
  if (!platform::CloseFile(file) || !written) {
    DiscardTemporaryFile(files, temporary);
    return false;
  }
  return CommitTemporaryFile(files, temporary, path);
}

}  // namespace

int RunBatch(const std::vector<std::string>& arguments) {
  BatchOptions options;
  std::string error;
  if (!ParseBatchOptions(arguments, &options, &error)) {
    WriteError("quelmor: " + error + "; quelmor --help lists the options\n");
    return kWrongCommandLine;
  }
  if (options.help || options.version) {
    const std::string text = WithPlatformLineEnds(options.help ? HelpText() : VersionText());
    platform::WriteStdout(text.data(), text.size());
    return 0;
  }

  platform::KeepFreedMemoryForReuse();
  BatchState state;
  // Before the plan, so that an end request meanwhile finds the list of temporary files.
  platform::WatchEndRequests(OnEndRequest, &state);
  std::vector<std::string> notes;
  const std::vector<PlannedModel> plan = PlanBatch(options, &notes);
  if (options.report != "-") {
    if (const PlannedModel* user = FindInPlan(plan, options.report)) {
      platform::StopWatchingEndRequests();
      WriteError("quelmor: --report " + options.report + " is a model or an output of " +
                 user->model + "; quelmor --help lists the options\n");
      return kWrongCommandLine;
    }
  }
  // Before this run has a temporary file of its own.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  for (std::string& note : RemoveStaleTemporaryFiles(
           plan, std::chrono::duration_cast<std::chrono::seconds>(now).count())) {
    notes.push_back(std::move(note));
  }
  state.plan = &plan;
  state.results.resize(plan.size());
  state.done.assign(plan.size(), 0);
  state.countLayers = !options.report.empty();

  unsigned jobs = options.jobs != 0 ? options.jobs : std::thread::hardware_concurrency();
  jobs =
      std::clamp<unsigned>(jobs, 1, static_cast<unsigned>(std::max<std::size_t>(plan.size(), 1)));
  std::vector<std::thread> workers;
  for (unsigned j = 0; j < jobs; ++j) workers.emplace_back(Work, std::ref(state));

  // With the report on standard output, the lines go to standard error.
  const bool lines_to_stderr = options.report == "-";
  const auto print = [&](const std::string& text) {
    const std::string stored = WithPlatformLineEnds(text);
    if (lines_to_stderr) {
      platform::WriteStderr(stored.data(), stored.size());
    } else {
      platform::WriteStdout(stored.data(), stored.size());
    }
  };
  if (!options.quiet) {
    for (const std::string& note : notes) print(note + "\n");
  }
  std::uint64_t bytes_total = 0;
  for (const PlannedModel& planned : plan) bytes_total += planned.size;
  BatchProgress progress = StartProgress(plan.size(), bytes_total);

  Totals totals;
  std::size_t printed = 0;
  std::unique_lock<std::mutex> held(state.lock);
  while (printed < plan.size()) {
    if (!state.done[printed]) {
      if (progress.shown) {
        state.changed.wait_for(held, kProgressInterval);
      } else {
        state.changed.wait(held);
      }
    }
    // Each model's line once it and all before it are done: the order of the arguments.
    std::vector<std::string> lines;
    for (; printed < plan.size() && state.done[printed]; ++printed) {
      const ModelResult& result = state.results[printed];
      Add(totals, plan[printed], result);
      if (!options.quiet || !result.converted) lines.push_back(ModelLine(plan[printed], result));
    }
    const std::size_t models_done = state.modelsDone;
    const std::uint64_t bytes_done = state.bytesDone;
    held.unlock();
    if (!lines.empty()) ClearProgress(progress);
    for (const std::string& line : lines) print(line);
    if (printed < plan.size()) UpdateProgress(progress, models_done, bytes_done);
    held.lock();
  }
  held.unlock();
  for (std::thread& worker : workers) worker.join();
  ClearProgress(progress);

  if (!options.quiet) print(TotalsLine(plan.size(), totals));
  bool failed = totals.converted != plan.size();
  if (!options.report.empty() &&
      !WriteReport(options.report, BatchReport(plan, state.results), state.temporaryFiles)) {
    print("quelmor: --report " + options.report + ": " + std::string(kCannotWriteOutput));
    failed = true;
  }
  platform::StopWatchingEndRequests();
  if (failed && KeyWaitIsWanted()) platform::WaitForKeyPress();
  return failed ? 1 : 0;
}

}  // namespace quelmor
