/*
 * Formats the results of a batch run and writes text to the standard streams. ModelLine and
 * TotalsLine return strings and print nothing, so a caller can join several and choose the stream.
 * Both take their entity counts from CountsText, which keeps the wording of a model and of the
 * totals alike. PrintWithin puts a time limit on whichever print function it is handed.
 */
#include "batch/batch_lines.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "io/line_ends.h"
#include "platform/platform.h"

namespace quelmor {

namespace {

// Only 1 takes the singular: "0 faces", "1 face", "2 faces".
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
    // Faces were counted but gave no triangle, so the text must not claim that the drawing has no
    // face at all.
    if (result.counts.byKind[KindIndex(EntityKind::kFace)] > 0)
      text += " with three distinct corners";
  }
  return text;
}

}  // namespace

std::string ModelLine(const PlannedModel& planned, const ModelResult& result) {
  std::string line = planned.model;
  // The arrow goes before the first output that has a path and a comma before later ones: "M -> A,
  // B: ". With no output path at all the line starts "M: ".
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

std::string TotalsLine(const BatchTotals& totals) {
  return Count(totals.models, "model", "models") + ": " + std::to_string(totals.converted) +
         " converted, " + std::to_string(totals.failed) + " failed, " +
         std::to_string(totals.refused) + " refused" +
         (totals.skipped > 0 ? ", " + std::to_string(totals.skipped) + " skipped" : "") + "; " +
         CountsText(totals.entities, totals.unrecognised) + "\n";
}

void PrintToStdout(const std::string& text) {
  const std::string stored = WithPlatformLineEnds(text);
  platform::WriteStdout(stored.data(), stored.size());
}

void PrintToStderr(const std::string& text) {
  const std::string stored = WithPlatformLineEnds(text);
  platform::WriteStderr(stored.data(), stored.size());
}

int WrongCommandLine(const std::string& error) {
  PrintToStderr("quelmor: " + error + "; quelmor --help lists the options\n");
  return 2;
}

// On a timeout the print is not cancelled: this returns while the detached thread may still be
// inside `print`, which must therefore stay callable after the return.
void PrintWithin(void (*print)(const std::string&), const std::string& text,
                 std::chrono::milliseconds patience) {
  struct Shared {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
  };
  // Shared with the printing thread, which may outlive this call.
  auto shared = std::make_shared<Shared>();
  // `text` is captured by copy, as the caller's string may be gone while the thread still prints
  // it.
  std::thread([shared, print, text] {
    print(text);
    // `done` is set under the lock, so the change cannot fall between the waiter's test of it and
    // its sleep, where the notification would be lost.
    const std::lock_guard<std::mutex> held(shared->lock);
    shared->done = true;
    shared->finished.notify_one();
  }).detach();
  std::unique_lock<std::mutex> held(shared->lock);
  // The predicate is tested before the first wait too, so a print that has already finished costs
  // no delay, and a spurious wake-up does not end the wait.
  shared->finished.wait_for(held, patience, [&] { return shared->done; });
}

}  // namespace quelmor
