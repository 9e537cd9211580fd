#include "batch/convert_planned_model.h"

#include <chrono>

#include "batch/mesh_outputs.h"
#include "io/file_streams.h"
#include "io/write_behind.h"
#include "model/convert_model.h"
#include "platform/system_error_text.h"
#include "single/run_conversion.h"

namespace quelmor {

namespace {

// One output while it is written: its temporary file, and what became of the writes (the
// conversion does not report a failed console write, so the listing's failures are kept here).
struct PendingOutput {
  const char* kind = "";
  std::string finalPath;  // where the file lands: the name itself, or the file a link names
  std::string shownPath;  // the name as planned
  std::string temporaryPath;
  platform::File file;
  std::uint64_t bytes = 0;
  bool failed = false;
  std::string cause;              // why a write failed
  WriteBehind* behind = nullptr;  // the job's writing thread, if it has one
  WrittenBehind written;          // what became of the writes behind
};

ByteSink PendingSink(PendingOutput& output, WriteBehind* behind) {
  if (behind != nullptr) {
    output.behind = behind;
    output.written.file = &output.file;
    return ByteSink{.context = &output,
                    .write = [](void* context, const char* data, std::size_t size) {
                      auto& into = *static_cast<PendingOutput*>(context);
                      if (!WriteBehindTo(*into.behind, into.written, data, size)) return false;
                      into.bytes += size;
                      return true;
                    }};
  }
  return ByteSink{.context = &output,
                  .write = [](void* context, const char* data, std::size_t size) {
                    auto& into = *static_cast<PendingOutput*>(context);
                    if (!platform::WriteFile(into.file, data, size)) {
                      into.failed = true;
                      into.cause = platform::LastErrorText();
                      return false;
                    }
                    into.bytes += size;
                    return true;
                  }};
}

std::string Message(const char* text) {
  std::string message = text;
  if (!message.empty() && message.back() == '\n') message.pop_back();
  return message;
}

// Why the output cannot be begun, before a temporary file is tried: a folder in its place
// would refuse only the rename at the end, when the model's other outputs may be in place
// already, and a read-only file would be replaced by it. Empty when it can.
std::string CannotBegin(const PendingOutput& output) {
  const platform::PathInfo info = platform::QueryPath(output.finalPath);
  if (info.kind == platform::PathKind::kFolder) return "is a folder";
  if (info.readOnly) return "permission denied";
  return "";
}

ModelResult Converted(const PlannedModel& planned, TemporaryFiles& temporary_files,
                      WriteBehind* behind, unsigned processors, bool count_layers,
                      std::atomic<std::uint64_t>* reached) {
  ModelResult result;
  if (!planned.failure.empty()) {
    result.message = planned.failure;
    return result;
  }
  ModelFile model;
  model.reached = reached;
  if (!platform::OpenModelFile(planned.model, &model.file)) {
    // The model is named at the line's start already.
    result.message = Message(kCannotOpenInput) + ": " + platform::LastErrorText();
    return result;
  }
  std::vector<PendingOutput> outputs;
  outputs.reserve(7);  // the sinks point into it
  const auto add_output = [&outputs](const char* kind, const std::string& path) {
    if (path.empty()) return;
    outputs.emplace_back();
    outputs.back().kind = kind;
    // A link as the output's name is written through, as the single run writes through it.
    outputs.back().finalPath = platform::LinkedPath(path);
    outputs.back().shownPath = path;
  };
  add_output("drawing", planned.drawing);
  add_output("glb", planned.glb);
  add_output("obj", planned.obj);
  add_output("mtl", planned.mtl);
  add_output("stl", planned.stl);
  add_output("trace", planned.trace);
  add_output("listing", planned.listing);
  std::string failure;
  if (!planned.outputFolder.empty() && !platform::MakeFolders(planned.outputFolder)) {
    failure = FailureMessage(kCannotOpenOutput, platform::LastErrorText(), planned.outputFolder);
  }
  // None is begun when any cannot be, as the single run cannot open either.
  for (const PendingOutput& output : outputs) {
    const std::string cause = failure.empty() ? CannotBegin(output) : "";
    if (!cause.empty()) failure = FailureMessage(kCannotOpenOutput, cause, output.shownPath);
  }
  std::size_t created = 0;
  for (; failure.empty() && created < outputs.size(); ++created) {
    PendingOutput& output = outputs[created];
    if (!CreateTemporaryFile(temporary_files, output.finalPath, &output.file,
                             &output.temporaryPath)) {
      failure = FailureMessage(kCannotOpenOutput, platform::LastErrorText(), output.shownPath);
      break;
    }
    platform::TakePermissionsOf(output.finalPath, output.file);
  }
  const auto discard_all = [&] {
    for (std::size_t i = 0; i < created; ++i) {
      DiscardTemporaryFile(temporary_files, outputs[i].temporaryPath);
    }
  };
  if (!failure.empty()) {
    for (std::size_t i = 0; i < created; ++i) platform::CloseFile(outputs[i].file);
    discard_all();
    platform::CloseFile(model.file);
    result.message = failure;
    return result;
  }

  result.counts.countLayers = count_layers;
  const ByteSink discarding = DiscardingSink();
  ConversionSinks sinks{.dxf = discarding,
                        .trace = discarding,
                        .console = discarding,
                        .observer = CountingObserver(result.counts)};
  const auto output_of = [&outputs](std::string_view kind) -> PendingOutput* {
    for (PendingOutput& output : outputs) {
      if (output.kind == kind) return &output;
    }
    return nullptr;
  };
  if (PendingOutput* drawing = output_of("drawing")) sinks.dxf = PendingSink(*drawing, behind);
  if (PendingOutput* trace = output_of("trace")) sinks.trace = PendingSink(*trace, behind);
  if (PendingOutput* listing = output_of("listing")) sinks.console = PendingSink(*listing, behind);
  PendingOutput* const stl = output_of("stl");
  MeshOutputs meshes;
  result.meshes = !planned.glb.empty() || !planned.obj.empty() || stl != nullptr;
  result.stl = stl != nullptr;
  if (result.meshes) {
    // A model large enough to be written behind has its meshes made beside its conversion. The
    // STL is then written by the thread that makes it, not through the job's writing thread,
    // which the drawing keeps busy: the two files' writes go side by side.
    const unsigned mesh_processors = behind != nullptr ? processors : 1;
    WriteBehind* const stl_behind = MakesMeshesBeside(mesh_processors) ? nullptr : behind;
    sinks.observer = StartMeshes(meshes, !planned.glb.empty() || !planned.obj.empty(),
                                 stl != nullptr ? PendingSink(*stl, stl_behind) : ByteSink{},
                                 sinks.observer, mesh_processors);
  }
  const ConversionOutcome outcome = ConvertModel(FileSource(model), sinks);
  platform::CloseFile(model.file);
  result.unrecognisedPositions = outcome.unrecognisedPositions;
  bool meshes_written = !result.meshes || FinishGathering(meshes);
  // The meshes that need the whole drawing, from its layers; the MTL is named by its file name.
  const std::string library =
      planned.mtl.substr(planned.mtl.find_last_of(platform::kPathSeparators) + 1);
  // Made beside the conversion, the grouped meshes are shared by two to four threads that each
  // write their stretches in turn: the writing overlaps the making without the copy into the
  // writing thread's chunks.
  WriteBehind* const grouped_behind = meshes.beside ? nullptr : behind;
  const auto sink_of = [&](std::string_view kind) {
    PendingOutput* output = output_of(kind);
    return output != nullptr ? PendingSink(*output, grouped_behind) : ByteSink{};
  };
  meshes_written =
      WriteGroupedMeshes(
          meshes, {.glb = sink_of("glb"), .obj = sink_of("obj"), .mtl = sink_of("mtl")}, library) &&
      meshes_written;
  if (behind != nullptr) WaitForWritesBehind(*behind);
  if (stl != nullptr) meshes_written = FinishStl(meshes, stl->file) && meshes_written;
  if (PendingOutput* glb = output_of("glb")) {
    meshes_written = FinishGlb(meshes, glb->file) && meshes_written;
  }
  result.meshCounts = meshes.model.counts;

  for (PendingOutput& output : outputs) {
    // Every file is closed, whatever became of the others; the first failure is the one told.
    const bool closed = platform::CloseFile(output.file);
    std::string cause = output.failed ? output.cause : output.written.cause;
    if (cause.empty() && !closed) cause = platform::LastErrorText();
    if (failure.empty() && !cause.empty()) {
      failure = FailureMessage(kCannotWriteOutput, cause, output.shownPath);
    }
  }
  // A failed write that no sink saw (the conversion stops writing after one), or of a mesh.
  if (failure.empty() && (outcome.dxfFailed || outcome.traceFailed || !meshes_written)) {
    failure = Message(kCannotWriteOutput);
  }
  if (!failure.empty()) {
    discard_all();
    result.message = failure;
    return result;
  }
  for (const PendingOutput& output : outputs) {
    result.outputs.push_back({output.kind, output.shownPath, output.bytes});
    result.waiting.push_back({output.temporaryPath, output.finalPath});
  }
  return result;
}

// A model whose drawing was not put in place counts no entities, in its line, the totals and
// the report alike, even when its conversion ran to the end.
void CountNothing(ModelResult& result) {
  result.counts = EntityCounts{};
  result.unrecognisedPositions = 0;
  result.meshCounts = MeshCounts{};
}

}  // namespace

std::string FailureMessage(const char* message, const std::string& cause, const std::string& path) {
  return Message(message) + ": " + cause + ": " + path;
}

ModelResult ConvertPlannedModel(const PlannedModel& planned, TemporaryFiles& temporary_files,
                                WriteBehind* behind, unsigned processors, bool count_layers,
                                std::atomic<std::uint64_t>* reached) {
  const auto start = std::chrono::steady_clock::now();
  ModelResult result =
      Converted(planned, temporary_files, behind, processors, count_layers, reached);
  if (result.waiting.empty()) CountNothing(result);
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return result;
}

void CommitOutputs(ModelResult& result, TemporaryFiles& temporary_files) {
  if (result.waiting.empty()) return;
  for (std::size_t i = 0; i < result.waiting.size(); ++i) {
    std::string cause;
    if (!CommitTemporaryFile(temporary_files, result.waiting[i].temporaryPath,
                             result.waiting[i].finalPath, &cause)) {
      for (std::size_t rest = i + 1; rest < result.waiting.size(); ++rest) {
        DiscardTemporaryFile(temporary_files, result.waiting[rest].temporaryPath);
      }
      result.message = FailureMessage(kCannotWriteOutput, cause, result.outputs[i].path);
      result.outputs.resize(i);  // those in place
      result.waiting.clear();
      CountNothing(result);
      return;
    }
  }
  result.waiting.clear();
  result.converted = true;
}

}  // namespace quelmor
