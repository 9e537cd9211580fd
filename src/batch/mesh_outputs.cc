#include "batch/mesh_outputs.h"

#include "mesh/glb_writer.h"
#include "mesh/obj_writer.h"
#include "model/convert_model.h"

namespace quelmor {

namespace {

constexpr std::string_view kGenerator = "quelmor " QUELMOR_VERSION;

std::unique_ptr<OutputWriter> MakeWriter(ByteSink sink) {
  const std::size_t size = BufferSizes{}.output;
  return std::make_unique<OutputWriter>(
      OutputWriter{.sink = sink, .capacity = size, .buffer = std::make_unique<char[]>(size)});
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

void StartMeshes(MeshOutputs& meshes, bool keep_layers, ByteSink stl_sink,
                 EntityObserver passed_on) {
  meshes.model.keepLayers = keep_layers;
  meshes.passedOn = passed_on;
  if (stl_sink.write != nullptr) {
    meshes.stlWriter = MakeWriter(stl_sink);
    meshes.stl.out = meshes.stlWriter.get();
    meshes.model.stl = &meshes.stl;
    BeginStl(meshes.stl);
  }
}

EntityObserver ObserveMeshes(MeshOutputs& meshes) {
  return {.context = &meshes, .entity = Observe};
}

bool FlushStl(MeshOutputs& meshes) {
  if (meshes.stlWriter == nullptr) return true;
  FlushWriter(*meshes.stlWriter);
  return !meshes.stlWriter->failed;
}

bool FinishStl(const MeshOutputs& meshes, platform::File file) {
  const auto header = StlHeader(meshes.stl, kGenerator);
  return platform::SeekFile(file, 0) && platform::WriteFile(file, header.data(), header.size());
}

bool WriteGroupedMesh(const MeshOutputs& meshes, GroupedMesh kind, ByteSink sink,
                      const std::string& library) {
  const std::unique_ptr<OutputWriter> out = MakeWriter(sink);
  bool fits = true;
  if (kind == GroupedMesh::kGlb) fits = WriteGlb(meshes.model, *out, kGenerator);
  if (kind == GroupedMesh::kObj) WriteObj(meshes.model, *out, library, kGenerator);
  if (kind == GroupedMesh::kMtl) WriteMtl(meshes.model, *out, kGenerator);
  FlushWriter(*out);
  return fits && !out->failed;
}

}  // namespace quelmor
