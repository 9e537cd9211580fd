#include "web_meshes.h"

#include "mesh/glb_writer.h"
#include "mesh/obj_writer.h"

namespace quelmor::web {

namespace {

constexpr std::string_view kGenerator = "quelmor " QUELMOR_VERSION;

std::unique_ptr<OutputWriter> MakeWriter(ByteSink sink, std::size_t size) {
  return std::make_unique<OutputWriter>(
      OutputWriter{.sink = sink, .capacity = size, .buffer = std::make_unique<char[]>(size)});
}

void Observe(void* context, EntityKind kind, std::int64_t layer, const EntityPoint* points,
             std::size_t count) {
  auto& meshes = *static_cast<WebMeshes*>(context);
  const EntityObserver mesh = ObserveMesh(meshes.model);
  mesh.entity(mesh.context, kind, layer, points, count);
  if (meshes.passedOn.entity != nullptr) {
    meshes.passedOn.entity(meshes.passedOn.context, kind, layer, points, count);
  }
}

}  // namespace

std::string_view MeshGenerator() {
  return kGenerator;
}

void StartWebMeshes(WebMeshes& meshes, ByteSink stl, std::size_t buffer, EntityObserver passed_on) {
  meshes.model.keepLayers = true;
  meshes.passedOn = passed_on;
  meshes.stlWriter = MakeWriter(stl, buffer);
  meshes.stl.out = meshes.stlWriter.get();
  meshes.model.stl = &meshes.stl;
}

EntityObserver ObserveWebMeshes(WebMeshes& meshes) {
  return {.context = &meshes, .entity = Observe};
}

void FinishWebMeshes(WebMeshes& meshes, ByteSink glb, ByteSink obj, ByteSink mtl,
                     std::string_view library, std::size_t buffer) {
  FlushWriter(*meshes.stlWriter);
  meshes.stlWriter.reset();
  meshes.stlHeader = StlHeader(meshes.stl, kGenerator);
  {
    const std::unique_ptr<OutputWriter> out = MakeWriter(glb, buffer);
    meshes.glbFits = WriteGlb(meshes.model, *out, kGenerator);
    FlushWriter(*out);
  }
  {
    const std::unique_ptr<OutputWriter> out = MakeWriter(obj, buffer);
    WriteObj(meshes.model, *out, library, kGenerator);
    FlushWriter(*out);
  }
  {
    const std::unique_ptr<OutputWriter> out = MakeWriter(mtl, buffer);
    WriteMtl(meshes.model, *out, kGenerator);
    FlushWriter(*out);
  }
  meshes.model.layers = {};
  meshes.model.layerIndex = {};
}

}  // namespace quelmor::web
