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

// What one entity may add to the layers at most: each point a new position, with its slots and
// indices, in lists that have just doubled, and a new layer with its first run's room. The layers
// are measured whenever this reckoning has passed a step, so that between two measures they
// grow by a step at most, and measuring (a walk over the layers) stays rare.
constexpr std::uint64_t kMostBytesPerPoint = 64;
constexpr std::uint64_t kMostBytesPerEntity = 1024;
constexpr std::uint64_t kMeasureStep = std::uint64_t{32} << 20;

void LetLayersGo(MeshModel& model) {
  model.keepLayers = false;
  model.layers = MeshLayers();
  model.layerIndex = {};
  model.lastLayer = nullptr;
  model.weld = {};
  model.roomPositions = {};
  model.roomTriangles = {};
  model.roomSegments = {};
}

void KeepWithinBudget(WebMeshes& meshes, std::size_t count) {
  meshes.mostGrowth += kMostBytesPerEntity + count * kMostBytesPerPoint;
  if (meshes.mostGrowth < kMeasureStep) return;
  meshes.mostGrowth = 0;
  if (LayerBytes(meshes.model) + kMeasureStep <= meshes.layerBudget) return;
  meshes.layersHeld = false;
  LetLayersGo(meshes.model);
}

void Observe(void* context, EntityKind kind, std::int64_t layer, const EntityPoint* points,
             std::size_t count) {
  auto& meshes = *static_cast<WebMeshes*>(context);
  if (meshes.model.keepLayers) KeepWithinBudget(meshes, count);
  const EntityObserver mesh = ObserveMesh(meshes.model);
  mesh.entity(mesh.context, kind, layer, points, count);
  if (meshes.passedOn.entity != nullptr) {
    meshes.passedOn.entity(meshes.passedOn.context, kind, layer, points, count);
  }
}

}  // namespace

std::uint64_t LayerBytes(const MeshModel& model) {
  // A node of the plain build's maps: its entry, the next pointer and the hash, about.
  constexpr std::uint64_t kPlainNode = 32;
  std::uint64_t bytes =
      model.layers.size() * sizeof(MeshLayer) +
      model.layerIndex.slots.capacity() * sizeof(LayerSlot) +
      model.layerIndex.plain.size() * kPlainNode +
      model.weld.slots.capacity() * sizeof(std::uint32_t) +
      model.roomPositions.capacity() * sizeof(EntityPoint) +
      (model.roomTriangles.capacity() + model.roomSegments.capacity()) * sizeof(std::uint32_t);
  for (const MeshLayer& layer : model.layers) {
    bytes += layer.positions.capacity() * sizeof(EntityPoint) +
             (layer.weld != nullptr
                  ? sizeof(WeldTable) + layer.weld->slots.capacity() * sizeof(std::uint32_t) +
                        layer.weld->plain.size() * kPlainNode
                  : 0) +
             (layer.triangles.capacity() + layer.segments.capacity()) * sizeof(std::uint32_t);
  }
  return bytes;
}

std::string_view MeshGenerator() {
  return kGenerator;
}

void CountWebMeshes(WebMeshes& meshes, EntityObserver passed_on) {
  meshes.model.keepLayers = false;
  meshes.model.stl = nullptr;
  meshes.passedOn = passed_on;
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
  if (!meshes.layersHeld) return;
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
  LetLayersGo(meshes.model);
}

}  // namespace quelmor::web
