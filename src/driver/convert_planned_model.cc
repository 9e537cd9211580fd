#include "driver/convert_planned_model.h"

#include <chrono>

#include "driver/file_streams.h"
#include "driver/run_conversion.h"
#include "driver/write_behind.h"
#include "model/convert_model.h"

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

ModelResult Converted(const PlannedModel& planned, TemporaryFiles& temporary_files,
                      WriteBehind* behind, bool count_layers) {
  ModelResult result;
  if (!planned.failure.empty()) {
    result.message = planned.failure;
    return result;
  }
  ModelFile model;
  if (!platform::OpenModelFile(planned.model, &model.file)) {
    result.message = Message(kCannotOpenInput);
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
  bool opened = planned.outputFolder.empty() || platform::MakeFolders(planned.outputFolder);
  // A folder in an output's place would refuse only the rename at the end, when the model's
  // other outputs may be in place already, and a read-only file would be replaced by it: none
  // is begun, as the single run cannot open either.
  for (const PendingOutput& output : outputs) {
    const platform::PathInfo info = platform::QueryPath(output.finalPath);
    if (info.kind == platform::PathKind::kFolder || info.readOnly) opened = false;
  }
  std::size_t created = 0;
  for (; opened && created < outputs.size(); ++created) {
    PendingOutput& output = outputs[created];
    opened =
        CreateTemporaryFile(temporary_files, output.finalPath, &output.file, &output.temporaryPath);
    if (!opened) break;
    platform::TakePermissionsOf(output.finalPath, output.file);
  }
  const auto discard_all = [&] {
    for (std::size_t i = 0; i < created; ++i) {
      DiscardTemporaryFile(temporary_files, outputs[i].temporaryPath);
    }
  };
  if (!opened) {
    for (std::size_t i = 0; i < created; ++i) platform::CloseFile(outputs[i].file);
    discard_all();
    platform::CloseFile(model.file);
    result.message = Message(kCannotOpenOutput);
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
    StartMeshes(meshes, !planned.glb.empty() || !planned.obj.empty(),
                stl != nullptr ? PendingSink(*stl, behind) : ByteSink{}, sinks.observer);
    sinks.observer = ObserveMeshes(meshes);
  }
  const ConversionOutcome outcome = ConvertModel(FileSource(model), sinks);
  platform::CloseFile(model.file);
  result.unrecognisedPositions = outcome.unrecognisedPositions;
  bool meshes_written = FlushStl(meshes);
  // The meshes that need the whole drawing, from its layers; the MTL is named by its file name.
  const std::string library =
      planned.mtl.substr(planned.mtl.find_last_of(platform::kPathSeparators) + 1);
  for (const auto& [kind, grouped] :
       {std::pair{"glb", GroupedMesh::kGlb}, std::pair{"obj", GroupedMesh::kObj},
        std::pair{"mtl", GroupedMesh::kMtl}}) {
    if (PendingOutput* output = output_of(kind)) {
      meshes_written = WriteGroupedMesh(meshes, grouped, PendingSink(*output, behind), library) &&
                       meshes_written;
    }
  }
  if (behind != nullptr) WaitForWritesBehind(*behind);
  if (stl != nullptr) meshes_written = FinishStl(meshes, stl->file) && meshes_written;
  result.meshCounts = meshes.model.counts;

  bool written = !outcome.dxfFailed && !outcome.traceFailed && meshes_written;
  for (PendingOutput& output : outputs) {
    // Every file is closed, whatever became of the others.
    const bool closed = platform::CloseFile(output.file);
    written = written && closed && !output.failed && !output.written.failed;
  }
  if (!written) {
    discard_all();
    result.message = Message(kCannotWriteOutput);
    return result;
  }
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (!CommitTemporaryFile(temporary_files, outputs[i].temporaryPath, outputs[i].finalPath)) {
      for (std::size_t rest = i + 1; rest < outputs.size(); ++rest) {
        DiscardTemporaryFile(temporary_files, outputs[rest].temporaryPath);
      }
      result.message = Message(kCannotWriteOutput);
      return result;
    }
    result.outputs.push_back({outputs[i].kind, outputs[i].shownPath, outputs[i].bytes});
  }
  result.converted = true;
  return result;
}

}  // namespace

ModelResult ConvertPlannedModel(const PlannedModel& planned, TemporaryFiles& temporary_files,
                                WriteBehind* behind, bool count_layers) {
  const auto start = std::chrono::steady_clock::now();
  ModelResult result = Converted(planned, temporary_files, behind, count_layers);
  // A model whose drawing was not put in place counts no entities, in its line, the totals and
  // the report alike, even when its conversion ran to the end.
  if (!result.converted) {
    result.counts = EntityCounts{};
    result.unrecognisedPositions = 0;
    result.meshCounts = MeshCounts{};
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return result;
}

}  // namespace quelmor
