#include "batch/mesh_outputs.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "batch/mesh_stretches.h"
#include "mesh/glb_writer.h"
#include "model/convert_model.h"

namespace quelmor {

namespace {

constexpr std::string_view kGenerator = "quelmor " QUELMOR_VERSION;

std::unique_ptr<OutputWriter> MakeWriter(ByteSink sink) {
  return std::make_unique<OutputWriter>(
      OutputWriter{.sink = sink, .capacity = BufferSizes{}.output});
}

void Observe(void* context, EntityKind kind, std::int64_t layer, const EntityPoint* points,
             std::size_t count) {
  auto& meshes = *static_cast<MeshOutputs*>(context);
  const EntityObserver mesh = ObserveMesh(meshes.model);
  mesh.entity(mesh.context, kind, layer, points, count);
  if (meshes.passedOn.entity != nullptr) {
    meshes.passedOn.entity(meshes.passedOn.context, kind, layer, points, count);
  }
}

}  // namespace

EntityObserver StartMeshes(MeshOutputs& meshes, bool keep_layers, ByteSink stl_sink,
                           EntityObserver passed_on, unsigned processors) {
  meshes.model.keepLayers = keep_layers;
  meshes.passedOn = passed_on;
  meshes.beside = MakesMeshesBeside(processors);
  meshes.writers = meshes.beside ? std::min(processors, kMostMeshWriters) : 1;
  // Without the layers (the STL alone) no arena: the deque of the layers takes its first block
  // from the arena when made, a large page touched for nothing.
  if (meshes.beside && keep_layers) {
    KeepLayersInLargeBlocks(meshes.model, platform::AdviseLargePages);
    meshes.blocks = std::make_unique<ReadyBlocks>();
    StartReadyBlocks(*meshes.blocks, platform::AdviseLargePages);
    meshes.model.arena->readyBlock = TakeReadyBlock;
    meshes.model.arena->readyContext = meshes.blocks.get();
  }
  if (stl_sink.write != nullptr) {
    meshes.stlWriter = MakeWriter(stl_sink);
    meshes.stl.out = meshes.stlWriter.get();
    meshes.model.stl = &meshes.stl;
    BeginStl(meshes.stl);
  }
  if (!meshes.beside) return {.context = &meshes, .entity = Observe};
  // The thread calls the meshes' observer itself, not through Observe: a call fewer per entity.
  meshes.thread = std::make_unique<EntityThread>();
  return StartEntityThread(*meshes.thread, ObserveMesh(meshes.model), passed_on);
}

bool FinishGathering(MeshOutputs& meshes) {
  if (meshes.thread != nullptr) FinishEntityThread(*meshes.thread);
  if (meshes.blocks != nullptr) {
    meshes.model.arena->readyBlock = nullptr;
    FinishReadyBlocks(*meshes.blocks);
  }
  if (meshes.stlWriter == nullptr) return true;
  FlushWriter(*meshes.stlWriter);
  return !meshes.stlWriter->failed;
}

bool FinishStl(const MeshOutputs& meshes, platform::File file) {
  const auto header = StlHeader(meshes.stl, kGenerator);
  return platform::SeekFile(file, 0) && platform::WriteFile(file, header.data(), header.size());
}

bool WriteGroupedMeshes(MeshOutputs& meshes, const GroupedSinks& sinks,
                        const std::string& library) {
  // From the finished layers, which none of the writers changes (batch/mesh_stretches.h): the
  // GLB's parts, the MTL's and the OBJ's stretches, the files side by side, shared by the writers
  // beside the conversion, otherwise one after the other on the job's thread.
  FileStretches stretches;
  GlbJob glb{.lengths = &meshes.glbLengths};
  bool glb_fits = true;
  if (sinks.glb.write != nullptr) {
    glb_fits = PlanGlb(glb.plan, meshes.model, kGenerator, true);
    const std::size_t file = AddStretchedFile(stretches, sinks.glb);
    if (glb_fits) AddGlbStretches(stretches, file, glb);
  }
  const MtlJob mtl{.model = &meshes.model, .generator = kGenerator};
  if (sinks.mtl.write != nullptr) {
    AddMtlStretches(stretches, AddStretchedFile(stretches, sinks.mtl), mtl);
  }
  ObjJob obj;
  if (sinks.obj.write != nullptr) {
    PlanObjStretches(obj, meshes.model, library, kGenerator);
    AddObjStretches(stretches, AddStretchedFile(stretches, sinks.obj), obj);
  }
  if (!stretches.stretches.empty()) {
    InterleaveFiles(stretches);
    std::vector<std::thread> beside;
    for (unsigned i = 1; i < meshes.writers; ++i) {
      beside.emplace_back([&stretches] { WriteFileStretches(stretches); });
    }
    WriteFileStretches(stretches);
    for (std::thread& thread : beside) thread.join();
  }
  bool written = glb_fits;
  for (const StretchedFile& file : stretches.files) written = written && !file.failed;
  return written;
}

bool FinishGlb(const MeshOutputs& meshes, platform::File file) {
  const GlbLengths& lengths = meshes.glbLengths;
  return platform::SeekFile(file, kGlbLengthsAt) &&
         platform::WriteFile(file, lengths.data(), lengths.size());
}

}  // namespace quelmor
